// The C++ face: an Interpreter with host callables, typed variables and one
// exception type.  It includes nothing but its own header.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ybasic/ybasic.hpp"

using ybasic::Error;
using ybasic::Interpreter;
using ybasic::Stop;
using ybasic::Type;

namespace {

// The code of the Error that f throws, -1 when it throws none.
template <class F>
int errorcode(F f)
{
    // An exception that is not an Error passes through to the test. -1 cannot be mistaken for one
    // of the codes expected here, which are positive.
    try {
        f();
    } catch (const Error& e) {
        return e.code();
    }
    return -1;
}

// The framework builds a new fixture for each test, so programs, variables and host functions do
// not carry over. Within one test the output accumulates over several runs, which is why the
// expected texts grow.
struct Facade : ::testing::Test {
    Interpreter basic;
    std::ostringstream output;
    Facade() { basic.setOutput(output); }
};

TEST_F(Facade, ArgumentsArriveByPositionWithTheirTypes)
{
    std::string seen;
    basic.define("SHOW$", [&](const ybasic::Arguments& args) {
        // Leaves one "type:value|" entry per argument in seen. The numbers are the enumerator
        // values: 0 for the float 2.5, 1 for the integer N% + 1, 2 for the texts.
        for (const ybasic::Argument& arg : args)
            seen += std::to_string(static_cast<int>(arg.type())) + ":" + arg.toString() + "|";
        // source(2) is the unevaluated text of the third argument, and the blank after the comma
        // belongs to it: " N% + 1", while its value is 5.
        seen += std::string(args.source(2));
        // Returns the second argument followed by the first, "ab" and then "2.5", so arguments
        // delivered in the wrong order would show in R$ too.
        return std::string(args[1].text()) + args[0].toString();
    });
    basic.load("N% = 4\nR$ = SHOW$(2.5, \"ab\", N% + 1, \"c\")\n");
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(seen, "0:2.5|2:ab|1:5|2:c| N% + 1");
    EXPECT_EQ(basic.get<std::string>("R$"), "ab2.5");
}

TEST_F(Facade, CapturingCallablesOfEveryResultType)
{
    int calls = 0;
    basic.define("COUNT%", [&calls] { return ++calls; });
    // number() has to yield a floating value here: 7 / 2 must give 3.5 and not 3.
    basic.define("HALF", [](const ybasic::Arguments& args) { return args[0].number() / 2; });
    basic.define("BIG%", [] { return 3000000000LL; });
    basic.load("FOR I% = 1 TO 3\nC% = COUNT%\nNEXT I%\nH = HALF(7)\n");
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(basic.get<int>("C%"), 3);
    EXPECT_EQ(basic.get<double>("H"), 3.5);
    // An integer beyond int's range fails the statement that called.
    basic.load("X% = BIG%\n");
    // 3000000000 exceeds 2147483647, so the result is refused with code 2 instead of being
    // wrapped. BIG% was defined before the first load, so host functions survive loading another
    // program.
    EXPECT_EQ(errorcode([&] { basic.run(); }), 2);
}

TEST_F(Facade, ExceptionsOfHostFunctions)
{
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void.
    basic.define("FAIL", [](const ybasic::Arguments& args) -> double {
        // A call without parentheses, B = FAIL, arrives with no arguments and takes this branch;
        // FAIL(1) goes on to throw the Error.
        if (args.empty())
            throw std::runtime_error("host trouble");
        throw Error(41);
    });
    // Reads a second argument without checking that there is one. The call SECOND(1) below turns
    // that into code 23 for the statement.
    basic.define("SECOND", [](const ybasic::Arguments& args) { return args[1].number(); });
    basic.load("A = 1\nB = FAIL\n");
    // A foreign exception must come out of run with its own type and text, not converted into an
    // Error.
    try {
        basic.run();
        FAIL() << "the host's exception was lost";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "host trouble");
    }
    // An Error from the host fails the statement with its code and the line.
    basic.load("A = 1\nB = FAIL(1)\nC = 3\n");
    try {
        basic.run();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), 41);
        EXPECT_EQ(e.line(), 2u);
    }
    basic.load("X = SECOND(1)\n");
    EXPECT_EQ(errorcode([&] { basic.run(); }), 23);
}

TEST_F(Facade, ErrorCarriesItsMessageAndLines)
{
    basic.load("A = 1\nB = 2 / 0\nC = 3\n");
    try {
        basic.run();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_STREQ(e.what(), "Divide by zero");
        EXPECT_EQ(e.line(), 2u);
        EXPECT_EQ(e.before(), "A = 1");
        EXPECT_EQ(e.current(), "B = 2 / 0");
        EXPECT_EQ(e.after(), "C = 3");
    }
    // A host call's error has no line; an unknown code still has a text.
    Error host(7);
    EXPECT_EQ(host.line(), 0u);
    EXPECT_STREQ(host.what(), "Use variable before definition");
    // 1000 lies outside the message table, so the text falls back to the general one.
    EXPECT_STREQ(Error(1000).what(), "Unknown error");
}

TEST_F(Facade, VariablesByNameWithStandardTypes)
{
    basic.load("DIM M%(2, 3)\nM%(2, 3) = 23\nS$ = \"text\"\nF = 1.5\n");
    basic.run();
    EXPECT_EQ(basic.get<int>("M%(2,3)"), 23);
    EXPECT_EQ(basic.get<std::string>("S$"), "text");
    EXPECT_EQ(basic.get<float>("F"), 1.5f);
    EXPECT_EQ(basic.get<long>("F"), 1); // as BASIC converts
    // Reading an unknown name gives an empty optional and no Error, and the same holds for an
    // element of an array that does not exist. Writing such an element is an error, as the misuse
    // test shows.
    EXPECT_EQ(basic.get<int>("NOTHING"), std::nullopt);
    EXPECT_EQ(basic.get<int>("NOARRAY(1)"), std::nullopt);

    // set creates variables that the program does not mention; for M%(1,1) it writes into the
    // array made by DIM.
    basic.set("U%", 7u);
    basic.set("L%", -5LL);
    basic.set("T$", std::string("from host"));
    basic.set("V", 2.25);
    basic.set("M%(1,1)", 11);
    EXPECT_EQ(basic.get<unsigned>("U%"), 7u);
    EXPECT_EQ(basic.get<long long>("L%"), -5);
    EXPECT_EQ(basic.get<std::string>("T$"), "from host");
    EXPECT_EQ(basic.value("V")->type(), Type::Float);

    std::optional<ybasic::Array> m = basic.array("M%");
    // Must be an ASSERT, because m is dereferenced right after it.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->type, Type::Int);
    EXPECT_EQ(m->sizes, (std::vector<unsigned>{2, 3}));
    ASSERT_EQ(m->values.size(), 6u);
    // Indexes start at 1, so DIM M%(2, 3) holds 2 * 3 = 6 values: the first is M%(1,1), set by the
    // host to 11, and the last is M%(2,3), set by the program to 23.
    EXPECT_EQ(m->values[0].integer(), 11);
    EXPECT_EQ(m->values[5].integer(), 23);
    EXPECT_FALSE(basic.array("S$"));
}

TEST_F(Facade, VariableMisuseIsAnErrorThatChangesNothing)
{
    basic.load("S$ = \"x\"\nN% = 1\n");
    basic.run();
    struct caseof {
        const char* what;
        std::function<void()> call;
        int code;
    };
    const caseof cases[] = {
        {"a float into a string", [&] { basic.set("S$", 1.5); }, 73},
        {"an int into a new string", [&] { basic.set("NEW$", 1); }, 74},
        {"a text into a float", [&] { basic.set("X", "1"); }, 75},
        {"a text into an int", [&] { basic.set("N%", "1"); }, 76},
        {"an element of no array", [&] { basic.set("A(2)", 5); }, 7},
        {"an int beyond int", [&] { basic.set("N%", 1LL << 40); }, 2},
        {"a string read as a number", [&] { (void)basic.get<double>("S$"); }, 75},
        {"a string read as an int", [&] { (void)basic.get<int>("S$"); }, 76},
        {"an int read as a string", [&] { (void)basic.get<std::string>("N%"); }, 74},
        {"an int too large for the type", [&] { basic.set("N%", 300); (void)basic.get<signed char>("N%"); }, 2},
        {"no name", [&] { basic.set("", 1); }, 3},
        {"an expression", [&] { basic.set("1+", 1); }, 3},
        {"a keyword", [&] { basic.set("GOTO", 1); }, 3},
        {"a literal", [&] { basic.set("\"s\"", 1); }, 3},
        {"words after the name", [&] { basic.set("W$ junk", "t"); }, 3},
        {"an expression read", [&] { (void)basic.get<int>("Q = 5"); }, 3},
        {"words after the index", [&] { basic.set("A(1) B", 1); }, 3},
    };
    // The cases share one interpreter and run in order. One of them stores 300 in N% on purpose,
    // to read it back into a signed char that ends at 127, so N% is not compared afterwards.
    for (const caseof& c : cases)
        EXPECT_EQ(errorcode(c.call), c.code) << c.what;
    // A refused set must not leave a new, empty variable behind; an existing one keeps its value.
    EXPECT_EQ(basic.value("NEW$"), std::nullopt);
    EXPECT_EQ(basic.value("X"), std::nullopt);
    EXPECT_EQ(basic.value("A"), std::nullopt);
    EXPECT_EQ(basic.value("W$"), std::nullopt);
    EXPECT_EQ(basic.get<std::string>("S$"), "x");
}

TEST_F(Facade, TextsOfAnyLengthUpToTheStringLimit)
{
    std::string longtext(100000, 'x');
    basic.set("A$", longtext);
    EXPECT_EQ(basic.get<std::string>("A$"), longtext);
    // The result is cut at its first NUL, so LEN% sees 100000 characters and "cut" is lost.
    basic.define("LONG$", [&] { return longtext + '\0' + "cut"; });
    basic.load("L% = LEN%(LONG$)\n");
    basic.run();
    EXPECT_EQ(basic.get<int>("L%"), 100000);
    // 1048576 characters are already too many and give code 84, where 100000 were accepted above.
    EXPECT_EQ(errorcode([&] { basic.set("A$", std::string(1048576, 'y')); }), 84);
    // A null pointer is stored as an empty text.
    basic.set("N$", static_cast<const char*>(nullptr));
    EXPECT_EQ(basic.get<std::string>("N$"), "");
}

TEST_F(Facade, RestartAfterTheEndAndAfterAnError)
{
    basic.load("PRINT \"A\"\nX = 1\nY = 1 / Z\nPRINT \"B\"\n");
    basic.set("Z", 0);
    EXPECT_EQ(errorcode([&] { basic.run(); }), 1);
    // run goes on after the failing statement ...
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    // A further run at the end of the program returns at once and prints nothing, as the output
    // below confirms.
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(output.str(), "A\nB\n");
    // ... restart begins again with nothing kept.
    basic.restart();
    // Variables set by the host are dropped along with those of the program, so Z has to be set
    // again before the next run.
    EXPECT_EQ(basic.value("X"), std::nullopt);
    EXPECT_EQ(basic.value("Z"), std::nullopt);
    basic.set("Z", 1);
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(output.str(), "A\nB\nA\nB\n");
}

TEST_F(Facade, LoadAlwaysStartsAtTheBeginning)
{
    std::istringstream program("PRINT 1\nPRINT 2\n");
    // Reading through the buffer iterators moves the stream to its end, so load must go back to
    // the start itself to find the two lines.
    std::string all((std::istreambuf_iterator<char>(program)), std::istreambuf_iterator<char>());
    basic.load(program); // the stream stands at its end
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(output.str(), "1\n2\n");

    EXPECT_EQ(errorcode([&] { basic.loadFile("/nonexistent/program.bas"); }), 9);
    std::string path = ::testing::TempDir() + "facade_load.bas";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before loadFile opens it.
    std::ofstream(path) << "PRINT 3\n";
    basic.loadFile(path);
    basic.run();
    EXPECT_EQ(output.str(), "1\n2\n3\n");
    std::remove(path.c_str());

    basic.setMemoryLimit(64 * 1024);
    // The text of 100000 characters does not fit into 65536 bytes, so loading itself fails with
    // 91.
    EXPECT_EQ(errorcode([&] { basic.load(std::string(100000, ' ')); }), 91);
    // A load that fails half way leaves no program.
    basic.setMemoryLimit(0);
    // With limit 0 the load gets as far as the repeated label 10, so 0 does not mean zero bytes.
    EXPECT_EQ(errorcode([&] { basic.load("10 PRINT 1\n10 PRINT 2\n"); }), 10);
    EXPECT_EQ(basic.run(), Stop::NoProgram);
}

TEST_F(Facade, StepInputAndBreaks)
{
    basic.load("INPUT N\nM = N * 2\nPRINT M\n");
    basic.setInputWait(true);
    // With no input available the step stops on the INPUT line itself. The same statement
    // completes in the next step, once addInput has supplied a line.
    EXPECT_EQ(basic.step(), Stop::InputWait);
    EXPECT_EQ(basic.where().line, 1u);
    basic.addInput("21\n");
    EXPECT_EQ(basic.step(), Stop::LineEnd);
    // where names the line that runs next, not the one just finished.
    EXPECT_EQ(basic.where().current, "M = N * 2");
    EXPECT_TRUE(basic.breakOn("PRINT", true, false));
    EXPECT_FALSE(basic.breakOn("NOSUCH", true, false));
    // Runs M = N * 2 and stops ahead of PRINT; the next run gets past the same break and prints
    // 42.
    EXPECT_EQ(basic.run(), Stop::BreakBefore);
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_EQ(output.str(), "42\n");
    std::vector<ybasic::Variable> vars = basic.variables();
    ASSERT_EQ(vars.size(), 2u);
    // N received its value first, yet M is listed first.
    EXPECT_EQ(vars[0].name, "M");
    EXPECT_EQ(vars[0].value, "42");
    EXPECT_STREQ(ybasic::stopName(Stop::InputWait), "INPUTWAITEND");
}

TEST_F(Facade, CallStackAndEvaluationAtAStop)
{
    basic.load("FOR I% = 1 TO 3\nGOSUB 10\nNEXT I%\nEND\n10 IF I% = 2 THEN @\nRETURN\n");
    ASSERT_EQ(basic.run(), Stop::Breakpoint);
    std::vector<ybasic::GosubFrame> calls = basic.gosubStack();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].line, 2u);
    std::vector<ybasic::LoopFrame> loops = basic.loops();
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].counter, "I%");
    EXPECT_EQ(loops[0].limit, "3");
    // Evaluated with the variables as they stand at the stop: 2 * 1.5 = 3.
    EXPECT_EQ(basic.evaluate("I% * 1.5").number(), 3.0);
    EXPECT_EQ(errorcode([&] { basic.evaluate("RND"); }), 96);
    EXPECT_EQ(basic.run(), Stop::End);
}

TEST_F(Facade, StepOverAndOut)
{
    basic.load("GOSUB 10\nPRINT \"back\"\nEND\n10 X = 1\nGOSUB 20\nRETURN\n20 Y = 2\nRETURN\n");
    EXPECT_EQ(basic.stepOver(), Stop::LineEnd);
    EXPECT_EQ(basic.where().line, 2u);
    EXPECT_EQ(basic.get<int>("Y"), 2);
    basic.restart();
    EXPECT_EQ(basic.step(), Stop::LineEnd); // into line 4
    EXPECT_EQ(basic.where().line, 4u);
    EXPECT_EQ(basic.step(), Stop::LineEnd);
    EXPECT_EQ(basic.stepOver(), Stop::LineEnd); // GOSUB 20 runs to its RETURN
    EXPECT_EQ(basic.where().line, 6u);
    EXPECT_EQ(basic.gosubStack().size(), 1u);
    EXPECT_EQ(basic.stepOut(), Stop::LineEnd);
    EXPECT_EQ(basic.where().line, 2u);
    EXPECT_EQ(basic.gosubStack().size(), 0u);
}

TEST_F(Facade, LinesAsAnEditorCountsThem)
{
    basic.load("X = 1\r\n\r\nY = 2 / 0\r\nZ = 3\r\n");
    EXPECT_FALSE(basic.setLineBreak(2));
    EXPECT_TRUE(basic.setLineBreak(3));
    EXPECT_EQ(basic.run(), Stop::LineBreak);
    ybasic::Location at = basic.where();
    EXPECT_EQ(at.line, 3u);
    EXPECT_EQ(at.before, "");
    EXPECT_EQ(at.current, "Y = 2 / 0");
    try {
        basic.run();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.line(), 3u);
        EXPECT_EQ(e.after(), "Z = 3");
    }
    basic.clearLineBreaks();
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    EXPECT_STREQ(ybasic::stopName(Stop::LineBreak), "LINEBREAKEND");
}

TEST_F(Facade, EachStepRunsOneLine)
{
    basic.load("PRINT 1\nX = 2\nPRINT 3;\n");
    // X = 2 adds nothing to the output in the second step, and the semicolon in the third
    // suppresses the newline after 3.
    for (const char* printed : {"1\n", "1\n", "1\n3"}) {
        EXPECT_EQ(basic.step(), Stop::LineEnd);
        EXPECT_EQ(output.str(), printed);
    }
    // The step over the last line still reports LineEnd; the end is reported by the one after it.
    EXPECT_EQ(basic.step(), Stop::EndOfProgram);
}

TEST_F(Facade, InterruptFromAnotherThread)
{
    // Atomic, because run counts on this thread while the stopper reads from another.
    std::atomic<int> calls{0};
    basic.define("TICK%", [&] { return ++calls; });
    basic.load("10 T% = TICK%\nGOTO 10\n");
    std::thread stopper([&] {
        // Waits for 1000 calls, so the interrupt arrives while the endless loop is certainly
        // running.
        while (calls.load() < 1000)
            std::this_thread::yield();
        basic.interrupt();
    });
    EXPECT_EQ(basic.run(), Stop::Interrupted);
    // Joined before the interpreter is used again; destroying a thread that is still joinable
    // would end the process.
    stopper.join();
    basic.setBudget(10);
    // The loop does not end by itself, so the budget must stop it, after exactly 10. The earlier
    // interrupt must not stop this run too.
    EXPECT_EQ(basic.run(), Stop::Budget);
    EXPECT_EQ(basic.budgetUsed(), 10u);
}

TEST_F(Facade, AMovedInterpreterStillReceivesItsCalls)
{
    Interpreter* seen = nullptr;
    basic.define("WHO%", [&](const ybasic::Arguments& args) {
        // Records the address of the interpreter that makes the call. After the move it must be
        // that of moved; an address kept from define would point to basic.
        seen = &args.interpreter();
        args.interpreter().set("FROMHOST%", 5);
        return 1;
    });
    basic.load("W% = WHO%\n");
    Interpreter moved(std::move(basic));
    moved.setOutput(output);
    EXPECT_EQ(moved.run(), Stop::EndOfProgram);
    EXPECT_EQ(seen, &moved);
    EXPECT_EQ(moved.get<int>("FROMHOST%"), 5);
    // The one moved from is a new, empty interpreter.
    EXPECT_EQ(basic.run(), Stop::NoProgram);
    basic.load("Y = 1\n");
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    moved = std::move(basic);
    EXPECT_EQ(moved.get<int>("Y"), 1);
    // Move assignment exchanges the two interpreters: moved now holds Y, and basic holds the
    // FROMHOST% that moved had before.
    EXPECT_EQ(basic.get<int>("FROMHOST%"), 5);
}

// A host function that loads another program while this one runs is
// refused (code 90) by each way of loading; the running text is untouched
// and the run ends as it would have.
TEST_F(Facade, LoadingFromAHostFunctionIsRefusedWhileTheProgramRuns)
{
    std::vector<int> codes;
    basic.define("RELOAD", [&](const ybasic::Arguments& args) {
        Interpreter& self = args.interpreter();
        std::istringstream other("PRINT 999\n");
        codes.push_back(errorcode([&] { self.load("PRINT 999\nPRINT 998\n"); }));
        codes.push_back(errorcode([&] { self.load(other); }));
        // The file does not exist, yet the code must be 90 and not 9: a running program is refused
        // before the file is looked for.
        codes.push_back(errorcode([&] { self.loadFile("no-such-file.bas"); }));
        return 1.0;
    });
    basic.load("X = 0\nFOR I% = 1 TO 3\nX = X + RELOAD()\nY = X * 2\nNEXT I%\nPRINT X; Y\n");
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
    // RELOAD returns 1 in three passes, so X ends at 3 and Y at 6, printed without a gap.
    EXPECT_EQ(output.str(), "36\n");
    // Three passes with three attempts in each make nine refusals.
    EXPECT_EQ(codes, std::vector<int>(9, 90));
    // Between runs a load is the host's to make.
    basic.load("PRINT 7\n");
    EXPECT_EQ(basic.run(), Stop::EndOfProgram);
}

} // namespace
