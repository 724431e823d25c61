/*
 * Turns each formula that is read into a job, has the jobs decided by one or more threads, and
 * prints a batch in the order in which it was filled. take() adds to the batch; decideall()
 * decides, prints and clears it when it is full, after each formula if there is one job, and at
 * the end of a file. rejected() and print() set `undecided`, which provefile() clears before
 * reading and turns into its result afterwards.
 */
#include "prover.h"

#include "modelformats.h"
#include "proveroptions.h"

#include <atomic>
#include <ostream>
#include <thread>

using namespace modal;

namespace {

// A batch of this many formulas is decided before any more is read, so that a long input is
// not held whole.
constexpr std::size_t batchmost = 256;

// The same answer has another name for each question: "no" is CounterSatisfiable when validity was
// asked, but Unsatisfiable when satisfiability was.
const char* status(question q, answer a) {
    switch (a) {
    case answer::yes: return q == question::valid ? "Theorem" : "Satisfiable";
    case answer::no: return q == question::valid ? "CounterSatisfiable" : "Unsatisfiable";
    case answer::timeout: return "Timeout";
    case answer::memoryout: return "MemoryOut";
    case answer::stopped: return "GaveUp";
    case answer::error: break;
    }
    return "Error";
}

} // namespace

prover::prover(const proveroptions& settings, fdoutbuf& output, std::ostream& errors, int in)
    : formulainput("modalprove", settings.from, output, errors, in), settings(settings) {
    decider.settings.seconds = settings.seconds;
    // Mebibytes to bytes: 512 becomes 536870912, and 0 stays 0, which means no limit.
    decider.settings.memory = settings.mebibytes << 20;
    // Each technique holds a pointer to its own switch in the decider's settings, so a name is
    // enough to turn it off. A name that matches none is passed over here; proveroptions has
    // refused those already.
    for (const std::string& t : settings.without)
        for (const technique& k : techniques)
            if (t == k.name) decider.settings.*k.on = false;
}

int prover::provefile(const std::string& path) {
    undecided = false;
    const int read = readfile(path);
    // A reading failure takes precedence over undecided formulas.
    return read != 0 ? read : undecided ? inputerror : 0;
}

std::string prover::nameof(const std::string& file, const std::string& tptpname) {
    // Named formulas are counted too, so that N is the place in the file: an unnamed formula after
    // a named one is FILE:2.
    const std::size_t n = ++counted[file];
    if (!tptpname.empty()) return tptpname;
    return (file == "<stdin>" ? std::string("-") : file) + ":" + std::to_string(n);
}

std::string prover::take(formulareader::entry&& e, const std::string& file, bool) {
    job j{std::move(e.formula),
          nameof(file, e.name),
          settings.sat ? question::satisfiable : question::valid,
          {},
          {}};
    // The role of a TPTP formula says what is asked of it.
    if (e.role == "conjecture")
        j.q = question::valid;
    else if (e.role == "axiom" || e.role == "hypothesis" || e.role == "negated_conjecture")
        j.q = question::satisfiable;
    // A non-empty reason makes decideall() skip the job and print() report it as Inappropriate.
    if (!e.logic->isK())
        j.inappropriate =
            "the formula is meant in the logic " + e.logic->describe() + ", and only K is decided";
    batch.push_back(std::move(j));
    if (batch.size() >= batchmost || settings.jobs == 1) decideall();
    return {};
}

void prover::rejected(const std::string& file) {
    const std::string name = nameof(file, "");
    out << "% SZS status Error for " << name << '\n';
    undecided = true;
}

void prover::endfile(const std::string&) {
    decideall();
}

void prover::decideall() {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each fetch_add hands out a different index, so no two threads write to the same job. The
        // batch must not grow or shrink until they are joined.
        for (std::size_t i; (i = next.fetch_add(1)) < batch.size();)
            if (batch[i].inappropriate.empty())
                batch[i].answer = decider.decide(batch[i].formula, batch[i].q);
    };
    // No more threads than formulas: 8 jobs and 3 formulas start 3 threads.
    const std::size_t threads = std::min<std::size_t>(settings.jobs, batch.size());
    if (threads <= 1)
        work();
    else {
        std::vector<std::thread> pool;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back(work);
        for (std::thread& t : pool)
            t.join();
    }
    for (job& j : batch)
        print(j);
    batch.clear();
    out.flush();
    checkoutput(output);
}

void prover::print(job& j) {
    if (!j.inappropriate.empty()) {
        out << "% SZS status Inappropriate for " << j.name << '\n';
        errors << "modalprove: " << j.name << ": " << j.inappropriate << '\n';
        undecided = true;
        return;
    }
    const decision& d = j.answer;
    out << "% SZS status " << status(j.q, d.result) << " for " << j.name << '\n';
    if (d.result != answer::yes && d.result != answer::no) {
        errors << "modalprove: " << j.name << ": " << d.reason << '\n';
        undecided = true;
    }
    if (d.model && !settings.model.empty()) {
        out << "% SZS output start FiniteModel for " << j.name << '\n';
        writemodel(*d.model, settings.model, j.name, out);
        out << "% SZS output end FiniteModel for " << j.name << '\n';
    }
}
