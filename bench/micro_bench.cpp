// Microbenchmarks of the tokenizer, the parse loop, prefix printing and the normal form.

#include "syntax/parser.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <random>
#include <sstream>
#include <string>

using namespace modal;

namespace {

// A session of many typical commands, built once.
const std::string& sessiontext() {
    // Each round adds one line of three commands, 60,000 in all; the last of the three uses the $x
    // that the second assigns.
    static const std::string text = [] {
        std::string s;
        for (int i = 0; i < 20000; ++i)
            s += "p & [a]q | ~r -> <>3 (s | t_1) & []b u <-> v; $x = ~p & [c]q; $x | NNF(~(p -> "
                 "q));\n";
        return s;
    }();
    return text;
}

// Wraps p in one more operator per step, from the inside out, so `depth` is the number of
// operators on the path down to p. The fixed seed and the raw generator give the same formula on
// every run. The nested part is the left operand of & but the right one of ->.
form nested(int depth) {
    std::mt19937 random(7);
    form f(std::string("p"));
    for (int i = 0; i < depth; ++i) {
        switch (random() % 5) {
        case 0: f = form(op_not, std::move(f)); break;
        case 1: f = form(op_box, agent("a"), std::move(f)); break;
        case 2: f = form(op_and, std::move(f), form(std::string("q"))); break;
        case 3: f = form(op_imp, form(std::string("r")), std::move(f)); break;
        default: f = form(op_dia, agent("#1"), std::move(f)); break;
        }
    }
    return f;
}

void Tokenizer(benchmark::State& state) {
    for (auto _ : state) {
        std::istringstream in(sessiontext());
        tokenizer tok(filereader(&in, "bench"));
        std::size_t n = 0;
        while (tok.get().type != sym_EOF)
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sessiontext().size()));
}
BENCHMARK(Tokenizer)->Unit(benchmark::kMillisecond);

void ParseSession(benchmark::State& state) {
    // Takes what is written to std::cout during the parse, so that the terminal's speed stays out
    // of the measure.
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        std::istringstream in(sessiontext());
        // Store, tokenizer and parser are new in each iteration, so no run starts from the state
        // of the one before.
        varstore<form> store;
        tokenizer tok(filereader(&in, "bench"));
        parser p(tok, store);
        benchmark::DoNotOptimize(p.parse(sym_Session));
        // Without this the output of all the iterations would pile up in memory.
        sink.str("");
    }
    // Has to happen before sink is destroyed, or std::cout would be left with a dangling buffer.
    std::cout.rdbuf(saved);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sessiontext().size()));
}
BENCHMARK(ParseSession)->Unit(benchmark::kMillisecond);

void PrefixPrinting(benchmark::State& state) {
    form f = nested(static_cast<int>(state.range(0)));
    std::string text;
    for (auto _ : state) {
        // Cleared before printing rather than after it, so the last text is still there when its
        // size is taken below.
        text.clear();
        f.appendprefix(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PrefixPrinting)->Arg(1000)->Arg(100000);

void NormalForm(benchmark::State& state) {
    // The outer negation makes the normal form carry a negation down through the nested operators.
    form f(op_not, nested(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.nnf(1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NormalForm)->Arg(1000)->Arg(100000);

} // namespace
