// Micro-benchmarks of the interpreter's inner parts: reading lexemes,
// evaluating expressions, finding names in the tables, one FOR/NEXT
// iteration and one GOSUB/RETURN.
//
// Every benchmark that reads a program runs it over a std::istringstream and
// over a yb_memorystream: the second is what yb15 uses, and the lexer keeps a
// lexeme cache for it (the program's own lexer also runs its recorded
// expressions as compiled code; the lexers made here are not that one).  The per-item
// figures (counter "per_item") are the time of one lexeme, one evaluation,
// one lookup or one loop iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ybasic.h"
#include "ybasic/ybasic.hpp"

namespace {

enum class streamkind { standard, memory };

std::unique_ptr<std::istream> makestream(streamkind kind, const std::string& text)
{
    if (kind == streamkind::memory)
        return std::unique_ptr<std::istream>(new yb_memorystream(text));
    return std::unique_ptr<std::istream>(new std::istringstream(text));
}

void peritem(benchmark::State& state, double itemsperiteration)
{
    state.counters["per_item"] = benchmark::Counter(itemsperiteration, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

// A program of the usual shape: loops, a block IF, arrays, arithmetic.
const char* const sampleprogram = "REM sieve of Eratosthenes on 8191 flags\n"
                                  "DIM F%(8191)\n"
                                  "FOR R% = 1 TO 1\n"
                                  "C% = 0\n"
                                  "FOR I% = 1 TO 8191\n"
                                  "F%(I%) = 1\n"
                                  "NEXT I%\n"
                                  "FOR I% = 2 TO 8191\n"
                                  "IF F%(I%) = 1 THEN\n"
                                  "C% = C% + 1\n"
                                  "FOR K% = I% + I% TO 8191 STEP I%\n"
                                  "F%(K%) = 0\n"
                                  "NEXT K%\n"
                                  "ENDIF\n"
                                  "NEXT I%\n"
                                  "NEXT R%\n"
                                  "S = 0\n"
                                  "FOR J = 1 TO 1000\n"
                                  "S = S + J * 0.5 - (J / 3.25) ^ 2\n"
                                  "NEXT J\n"
                                  "T$ = \"abcdefghij\" + \"klmnopqrst\"\n"
                                  "PRINT C%; S, T$\n";

// Runs a program once so that its arrays and variables exist; the
// interpreter keeps them for the lexers the benchmarks build.
void define(yb_ybasic* basic, yb_memorystream* program, const std::string& text)
{
    program->settext(text);
    basic->load(program, 1);
    int code = basic->run();
    if (code != ENDFILEEND)
        throw std::runtime_error("setup program did not run to its end");
}

// get_lex over a whole program text, lexeme after lexeme, then back to the
// start.  Names are classified against an interpreter with the program's
// arrays defined.  On the memory stream this is the steady state, in which
// the lexemes come from the cache.
void BM_Lex(benchmark::State& state, streamkind kind)
{
    yb_memorystream setup;
    yb_ybasic basic(nullptr, nullptr, nullptr);
    define(&basic, &setup, "DIM F%(10)\n");
    std::unique_ptr<std::istream> in = makestream(kind, sampleprogram);
    yb_lex lex(in.get(), &basic);
    long lexemes = 0;
    for (auto _ : state) {
        yb_seekg(in.get(), 0);
        lexemes = 0;
        while (lex.get_lex() != lex_endfile)
            ++lexemes;
        benchmark::DoNotOptimize(lexemes);
    }
    peritem(state, static_cast<double>(lexemes));
}
BENCHMARK_CAPTURE(BM_Lex, istringstream, streamkind::standard);
BENCHMARK_CAPTURE(BM_Lex, memorystream, streamkind::memory);

// The same over a memory stream read by a new lexer each time: every lexeme
// is read from the text and entered into a fresh cache.
void BM_LexFirstPass(benchmark::State& state)
{
    yb_memorystream setup;
    yb_ybasic basic(nullptr, nullptr, nullptr);
    define(&basic, &setup, "DIM F%(10)\n");
    yb_memorystream in(sampleprogram);
    long lexemes = 0;
    for (auto _ : state) {
        yb_seekg(&in, 0);
        yb_lex lex(&in, &basic);
        lexemes = 0;
        while (lex.get_lex() != lex_endfile)
            ++lexemes;
        benchmark::DoNotOptimize(lexemes);
    }
    peritem(state, static_cast<double>(lexemes));
}
BENCHMARK(BM_LexFirstPass);

// Typical expressions: float and integer arithmetic, parentheses, a power,
// an array element, a string concatenation, built-in calls.
const char* const expressions[] = {
    "A + B * 2",
    "(A + 1.5) * (B - 2) / 3",
    "I% - (I% / 3) * 3",
    "S + J * 0.5 - (J / 3.25) ^ 2",
    "ARR%(I%) + ARR%(I% + 1)",
    "S$ + \"abcdefghij\"",
    "SQR(A) + ABS(B - 10)",
};

// expr driven through a lexer over the text "<expr>\n": position at the
// start, read the first lexeme, evaluate.  On the memory stream the
// lexemes come from the cache after the first time.
void BM_Expr(benchmark::State& state, streamkind kind)
{
    std::string text = expressions[state.range(0)];
    state.SetLabel(text);
    yb_memorystream setup;
    yb_ybasic basic(nullptr, nullptr, nullptr);
    define(&basic, &setup, "DIM ARR%(10)\nA = 2.5\nB = 7.25\nI% = 7\nJ = 11\nS = 3.5\nS$ = \"xyz\"\n");
    std::unique_ptr<std::istream> in = makestream(kind, text + "\n");
    yb_lex lex(in.get(), &basic);
    for (auto _ : state) {
        yb_seekg(in.get(), 0);
        lex.get_lex();
        yb_holder result;
        lex.expr(&result);
        benchmark::DoNotOptimize(result.getptr());
    }
    peritem(state, 1);
}
BENCHMARK_CAPTURE(BM_Expr, istringstream, streamkind::standard)->DenseRange(0, 6);
BENCHMARK_CAPTURE(BM_Expr, memorystream, streamkind::memory)->DenseRange(0, 6);

// Name lookup in a table of the interpreter's kind holding n scalars: a name
// that is there and one that is not.
void BM_TableFind(benchmark::State& state, bool present)
{
    const unsigned n = static_cast<unsigned>(state.range(0));
    yb_table table;
    std::vector<std::string> names;
    for (unsigned i = 0; i < n; ++i)
        names.push_back("VAR" + std::to_string(i) + (i % 3 == 0 ? "%" : i % 3 == 1 ? "$" : ""));
    for (const std::string& s : names)
        yb_replacecommon(new yb_varone(yb_type_namestatic(s.c_str(), static_cast<unsigned>(s.size() + 1))), table);
    std::vector<std::string> keys;
    for (unsigned i = 0; i < 16; ++i)
        keys.push_back(present ? names[(i * 7919u) % n] : "MISSING" + std::to_string(i));
    std::vector<yb_type_namestatic> views;
    for (const std::string& k : keys)
        views.emplace_back(k.c_str(), static_cast<unsigned>(k.size() + 1));
    for (auto _ : state) {
        for (const yb_type_namestatic& v : views)
            benchmark::DoNotOptimize(yb_findcommon<yb_varone>(v, table));
    }
    peritem(state, static_cast<double>(views.size()));
    yb_disposetable<yb_varone>(table);
}
BENCHMARK_CAPTURE(BM_TableFind, hit, true)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK_CAPTURE(BM_TableFind, miss, false)->Arg(8)->Arg(64)->Arg(512);

// Statement keywords are found through the operator index.
void BM_FindKeyword(benchmark::State& state)
{
    yb_ybasic basic(nullptr, nullptr, nullptr);
    const char* const words[] = {"PRINT", "FOR", "NEXT", "IF", "GOSUB", "RETURN", "ENDIF", "LET"};
    std::vector<yb_type_namestatic> views;
    for (const char* w : words)
        views.emplace_back(w);
    for (auto _ : state) {
        for (const yb_type_namestatic& v : views)
            benchmark::DoNotOptimize(basic.findoperator(v));
    }
    peritem(state, static_cast<double>(views.size()));
}
BENCHMARK(BM_FindKeyword);

// A whole program loaded and run each time, to its end or an END; per_item
// divides by the number of loop iterations or calls it performs.
void runprogram(benchmark::State& state, streamkind kind, const std::string& text, double items)
{
    std::unique_ptr<std::istream> program = makestream(kind, text);
    std::ostringstream output;
    yb_ybasic basic(program.get(), &output, nullptr);
    for (auto _ : state) {
        yb_seekg(program.get(), 0);
        basic.load(program.get(), 1);
        int code = basic.run();
        if (code != ENDFILEEND && code != ENDOPERATORDETECT) {
            state.SkipWithError("program did not run to its end");
            return;
        }
    }
    peritem(state, items);
}

const int loopcount = 100000;

// One FOR/NEXT iteration of an empty loop, with an integer counter and with
// a float counter.
void BM_ForNext(benchmark::State& state, streamkind kind)
{
    const char* counter = state.range(0) ? "I" : "I%";
    state.SetLabel(counter);
    runprogram(state, kind,
               std::string("FOR ") + counter + " = 1 TO " + std::to_string(loopcount) + "\nNEXT " + counter + "\n",
               loopcount);
}
BENCHMARK_CAPTURE(BM_ForNext, istringstream, streamkind::standard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ForNext, memorystream, streamkind::memory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One GOSUB to a subroutine that only returns, inside an integer FOR/NEXT
// loop (arg 1), next to the same loop with an assignment of a constant in
// its place (arg 0).  Subtracting BM_ForNext's integer loop gives the cost
// of the GOSUB/RETURN pair and of one simple statement.
void BM_LoopBody(benchmark::State& state, streamkind kind)
{
    const char* body = state.range(0) ? "GOSUB 100" : "C% = 2";
    state.SetLabel(body);
    runprogram(state, kind,
               "FOR I% = 1 TO " + std::to_string(loopcount) + "\n" + body + "\nNEXT I%\nEND\n100 RETURN\n",
               loopcount);
}
BENCHMARK_CAPTURE(BM_LoopBody, istringstream, streamkind::standard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoopBody, memorystream, streamkind::memory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One call of a host function that doubles its argument, inside an integer
// FOR/NEXT loop: registered through the low-level interface (arg 0), a raw
// function with the arguments sorted by type, and through the C++ face (arg
// 1), a lambda with its arguments by position.  The difference is what the
// face costs a host-heavy program.
float twice(yb_ybasic*, const char*, const unsigned* floatpos, const unsigned* intpos, const unsigned*,
            const float* floatval, const int* intval, const char*)
{
    return floatpos[0] ? 2 * floatval[0] : intpos[0] ? 2.0f * static_cast<float>(intval[0]) : 0.0f;
}

void BM_HostCall(benchmark::State& state)
{
    const std::string text = "FOR I% = 1 TO " + std::to_string(loopcount) + "\nX = TWICE(I%)\nNEXT I%\n";
    bool facade = state.range(0) != 0;
    state.SetLabel(facade ? "C++ face" : "low-level");
    if (!facade) {
        yb_memorystream program(text);
        yb_ybasic basic(nullptr, nullptr, nullptr);
        basic.setuserfunfloat("TWICE", twice);
        for (auto _ : state) {
            yb_seekg(&program, 0);
            basic.load(&program, 1);
            if (basic.run() != ENDFILEEND)
                state.SkipWithError("program did not run to its end");
        }
    } else {
        ybasic::Interpreter basic;
        basic.define("TWICE", [](const ybasic::Arguments& args) { return 2 * args[0].number(); });
        basic.load(text);
        for (auto _ : state) {
            basic.restart();
            if (basic.run() != ybasic::Stop::EndOfProgram)
                state.SkipWithError("program did not run to its end");
        }
    }
    peritem(state, loopcount);
}
BENCHMARK(BM_HostCall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sample program run to its end with no line breakpoint (arg 0) and with
// one on a line it never reaches (arg 1): the statements compiled in both,
// the breakpoint costs nothing where it is not met.
void BM_LineBreakUnreached(benchmark::State& state)
{
    const std::string text = std::string(sampleprogram) + "END\nPRINT \"never\"\n";
    yb_memorystream program(text);
    std::ostringstream output;
    yb_ybasic basic(nullptr, &output, nullptr);
    basic.load(&program, 1);
    if (state.range(0))
        basic.setlinebreak(24, true);
    state.SetLabel(state.range(0) ? "breakpoint on an unreached line" : "no breakpoint");
    for (auto _ : state) {
        yb_seekg(&program, 0);
        basic.load(&program, 1);
        if (basic.run() != ENDOPERATORDETECT)
            state.SkipWithError("program did not run to its end");
    }
}
BENCHMARK(BM_LineBreakUnreached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A program holding one million float elements: its snapshot taken (arg
// 0), restored into another interpreter (arg 1), against the run that fills
// the array, one million iterations of two statements (arg 2).
void BM_Snapshot(benchmark::State& state)
{
    const int elements = 1000000;
    const std::string text = "DIM A(" + std::to_string(elements) + ")\nFOR I% = 1 TO " + std::to_string(elements) +
                             "\nA(I%) = I%\nNEXT I%\n";
    yb_memorystream program(text);
    yb_ybasic basic(nullptr, nullptr, nullptr);
    basic.load(&program, 1);
    basic.run();
    std::string bytes = basic.snapshot();
    yb_memorystream again(text);
    yb_ybasic other(nullptr, nullptr, nullptr);
    other.load(&again, 1);
    static const char* const labels[] = {"snapshot", "restore", "run that fills it"};
    state.SetLabel(labels[state.range(0)]);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(basic.snapshot());
        } else if (state.range(0) == 1) {
            other.restore(bytes);
        } else {
            yb_seekg(&again, 0);
            other.load(&again, 1);
            other.run();
        }
    }
    state.counters["bytes_per_element"] = static_cast<double>(bytes.size()) / elements;
}
BENCHMARK(BM_Snapshot)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
