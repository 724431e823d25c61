// The decision procedure: answers on formulas whose status is known, with every technique on
// and each one off, models checked, depth without call frames, and the limits.

#include "decision/decider.h"
#include "decision/modelchecker.h"
#include "readers/lwbreader.h"
#include "repeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace modal;

namespace {

form read(const std::string& text) {
    std::istringstream in(text);
    lwbreader reader(in, "test");
    reader.onerror = [&](const readerror& e) { ADD_FAILURE() << text << ": " << e.message; };
    auto e = reader.next();
    if (!e) throw std::runtime_error("no formula in " + text);
    return std::move(e->formula);
}

struct known {
    const char* formula;
    bool valid;
    bool satisfiable;
};

const std::vector<known> table = {
    {"box p -> p", false, true},
    {"box (p -> q) -> (box p -> box q)", true, true},
    {"box p & box q -> box (p & q)", true, true},
    {"dia p & box ~p", false, false},
    {"dia (p v q) -> dia p v dia q", true, true},
    {"box p -> box box p", false, true},
    {"dia true", false, true},
    {"box false -> box p", true, true},
    {"box1 p -> box2 p", false, true},
    {"box1 p & dia2 ~p", false, true},
    {"dia1 p & dia1 q & box1 (~p v ~q)", false, true},
    {"dia1 (p & dia2 q) & box1 box2 ~q", false, false},
    {"(p <-> q) <-> (q <-> p)", true, true},
    {"p & ~p", false, false},
    {"box (p & q) <-> box p & box q", true, true},
    {"dia dia p & box box ~p", false, false},
    {"~(dia (p & dia (q & dia r)) -> dia dia dia r)", false, false},
    {"(box (p v q) & dia ~p & dia ~q) -> dia (q & ~p) & dia (p & ~q)", true, true},
};

// Every combination that turns one technique off, and all on.
std::vector<decidersettings> variants() {
    std::vector<decidersettings> all(6);
    all[1].simplify = false;
    all[2].backjumping = false;
    all[3].satcache = false;
    all[4].unsatcache = false;
    all[5].cardinality = false;
    return all;
}

void expectanswer(const decider& d, const form& f, question q, bool yes, const std::string& what) {
    const decision r = d.decide(f, q);
    ASSERT_EQ(r.result, yes ? answer::yes : answer::no) << what << " " << r.reason;
    const bool withmodel = (q == question::satisfiable) == yes;
    ASSERT_EQ(r.model.has_value(), withmodel) << what;
    if (withmodel) {
        // Checked again here: true at the root for a model, false for a countermodel.
        EXPECT_EQ(modelchecker(*r.model).holds(f, r.model->root), q == question::satisfiable)
            << what;
    }
}

TEST(Decider, KnownFormulasWithEveryTechniqueOnAndEachOff) {
    int variant = 0;
    for (const decidersettings& s : variants()) {
        const decider d(s);
        for (const known& k : table) {
            const form f = read(k.formula);
            const std::string what =
                std::string(k.formula) + " (variant " + std::to_string(variant) + ")";
            expectanswer(d, f, question::valid, k.valid, what);
            expectanswer(d, f, question::satisfiable, k.satisfiable, what);
        }
        ++variant;
    }
}

TEST(Decider, ModelsAreWrittenAsJson) {
    const decision r = decider().decide(read("dia2 (p & dia1 q)"));
    ASSERT_EQ(r.result, answer::yes);
    std::ostringstream out;
    r.model->writejson(out);
    EXPECT_EQ(out.str(), "{\"worlds\":3,\"root\":0,\"true\":[[],[\"p\"],[\"q\"]],"
                         "\"edges\":{\"#1\":[[1,2]],\"#2\":[[0,1]]}}");
}

TEST(Decider, DeepFormulasNeedNoCallFrames) {
    constexpr int depth = 100000;
    const std::string close = repeat(")", depth);
    // Valid: a chain of boxes over a tautology's parts.
    const form valid = read(repeat("box (", depth) + "p" + close + " -> " + repeat("box (", depth) +
                            "p v q" + close);
    expectanswer(decider(), valid, question::valid, true, "deep boxes");
    // Satisfiable only by a chain of depth+1 worlds.
    const form chain = read(repeat("dia (p & ", depth) + "q" + close);
    const decision r = decider().decide(chain);
    ASSERT_EQ(r.result, answer::yes) << r.reason;
    EXPECT_EQ(r.model->worlds, static_cast<std::size_t>(depth + 1));
}

// Each of `pigeons` sits in one of `holes`, no two in one hole, as diamonds and boxes: "dia
// qP_H" is pigeon P in hole H. With `shared`, pigeons 0 and 1 may share hole 0.
std::string pigeons(int pigeons, int holes, bool shared = false) {
    auto q = [](int p, int h) { return "q" + std::to_string(p) + "_" + std::to_string(h); };
    std::string f;
    for (int p = 0; p < pigeons; ++p) {
        f += p ? " & (" : "(";
        for (int h = 0; h < holes; ++h)
            f += (h ? " v dia " : "dia ") + q(p, h);
        f += ")";
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int o = p + 1; o < pigeons; ++o)
                if (!shared || h || p || o != 1)
                    f += " & (box ~" + q(p, h) + " v box ~" + q(o, h) + ")";
    return f;
}

// Ten pigeons in nine holes take a search without counting far longer than the limits of the
// test below; counting finds at once that they do not fit, also in a world of their own, and
// never says so of pigeons that do fit.
TEST(Decider, CountsPigeonsIntoHoles) {
    const std::string tight = pigeons(10, 9), loose = pigeons(7, 6, true);
    const std::vector<std::pair<std::string, bool>> cases = {
        {tight, false},
        {pigeons(9, 9), true},
        {loose, true},
        {"dia (" + tight + ")", false},
        {"dia (" + tight + ") v dia (" + loose + ")", true},
    };
    decidersettings s;
    s.seconds = 300;
    for (const auto& [text, satisfiable] : cases)
        expectanswer(decider(s), read(text), question::satisfiable, satisfiable,
                     text.substr(0, 40));
}

TEST(Decider, StopsAtItsTimeLimitAndWhenTold) {
    const form f = read(pigeons(10, 9));
    decidersettings s;
    s.cardinality = false;
    s.seconds = 0.2;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(decider(s).decide(f).result, answer::timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    std::atomic<bool> stop{false};
    decidersettings t;
    t.cardinality = false;
    t.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    EXPECT_EQ(decider(t).decide(f).result, answer::stopped);
    stopper.join();

    // A chain of ten thousand worlds holds more than a mebibyte, and, counted block by block,
    // far less than 64 MiB with its model and check.
    decidersettings m;
    m.memory = 1 << 20;
    const int depth = 10000;
    const form chain = read(repeat("dia (p & ", depth) + "q" + repeat(")", depth));
    EXPECT_EQ(decider(m).decide(chain).result, answer::memoryout);
    m.memory = 64 << 20;
    EXPECT_EQ(decider(m).decide(chain).result, answer::yes);
}

TEST(ModelChecker, EvaluatesOnAModelMadeByHand) {
    kripkemodel m;
    m.worlds = 3;
    m.true_atoms = {{"p"}, {"q"}, {}};
    m.edges["#1"] = {{0, 1}, {0, 2}};
    m.edges["a"] = {{1, 1}};
    const std::vector<std::pair<std::string, bool>> cases = {
        {"p", true},
        {"dia q", true},
        {"box q", false},
        {"box ~p", true},
        {"dia dia q", false},
        {"box (q -> dia1 q)", false},
        {"dia (q & ~dia1 q)", true},
    };
    modelchecker c(m);
    for (const auto& [text, value] : cases) {
        // The reader's box1 is the modal language's #1; agent a is named in prefix form.
        EXPECT_EQ(c.holds(read(text), 0), value) << text;
    }
    kripkemodel bad = m;
    bad.edges["#1"].push_back({0, 7});
    EXPECT_THROW(modelchecker{bad}, std::invalid_argument);
}

} // namespace
