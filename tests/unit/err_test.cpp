/*
 * Pins down how a yb_err reports itself: the exact bytes that release writes, the text belonging
 * to a code, the moments at which the stream is flushed, and the code kept through copying and
 * throwing. One helper sends a code through the real release into a string and another builds the
 * expected bytes, so the table tests reduce to comparing the two. A stream buffer that takes a
 * snapshot at each flush makes the order of flushing visible. The output contains NUL characters,
 * so whole std::string values are compared, not C strings.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ybasic.h"

TEST(Err, ReleaseWritesExactBytes)
{
    std::ostringstream os;
    yb_err(52).release(&os, yb_errmessage);
    // Written out by hand, independent of expectedrelease, so the layout is also checked without
    // that helper: newline, text, NUL, newline, code, NUL.
    const char expected[] = "\nArithmetic operator can not use for string type\0\ncode error= 52\0";
    // sizeof counts the terminator that the language adds, and the minus 1 drops just that one;
    // the NUL written after 52 stays in the comparison.
    EXPECT_EQ(os.str(), std::string(expected, sizeof expected - 1));
}

namespace {

std::string released(unsigned code, const char* const* table)
{
    std::ostringstream os;
    // No table length is passed, so the short host table further down goes through here with a
    // code it holds: code 2 of three rows.
    yb_err(code).release(&os, table);
    return os.str();
}

std::string expectedrelease(const std::string& text, unsigned code)
{
    // The NULs are added as std::string(1, '\0') because appending the literal "\0" would add
    // nothing: it is read as an empty C string. Code 1 with "Divide by zero" gives 31 bytes.
    return "\n" + text + std::string(1, '\0') + "\ncode error= " + std::to_string(code) + std::string(1, '\0');
}

// Records the bytes written so far at every flush.
class flushlog : public std::stringbuf {
public:
    std::vector<std::string> flushes;

protected:
    // A flush of the owning std::ostream arrives here. Returning 0 reports success; -1 would set
    // badbit on the stream and stop the output after it.
    int sync() override
    {
        // str() returns the content since the start, so the snapshots are cumulative: the second
        // one begins with the bytes of the first.
        flushes.push_back(str());
        return 0;
    }
};

} // namespace

TEST(Err, EveryCodeHasItsText)
{
    // nullptr marks the rows sharing the placeholder text.
    const char* const expected[] = {
        "End programm OK",
        "Divide by zero",
        "Incompatible operand for this operation",
        "Sintax error",
        "Missing ')'",
        "Missing primary",
        "Too long name or string",
        "Use variable before definition",
        "Missing '='",
        "Error read input stream",
        "Duplicate label in program",
        nullptr, // 11
        "Label not present in GOTO or GOSUB",
        "Missing compare operator in operator IF",
        "Missing keyword THEN in operator IF",
        nullptr, // 15
        "Missing label in GOTO or GOSUB operator (label must be decimal number)",
        "Not GOSUB operator for this RETURN operator",
        "Counter parameter of FOR operator must be variable or array element",
        "Missing keyword TO in operator FOR",
        nullptr, // 20
        nullptr, // 21
        nullptr, // 22
        "Error in parameters built-in function",
        "Missing name array in DIM operator",
        nullptr, // 25
        "Too many array dimension",
        "Missing ',' in DIM operator to separate value",
        nullptr, // 28
        "Size of array is negative or zero",
        nullptr, // 30
        "Size of array is zero",
        "Current index of array too big",
        "Missing keyword FOR in operator OPEN",
        "Missing mode opened file in operator OPEN",
        "Missing keyword 'AS' or 'FILE' or '#' in operator OPEN",
        nullptr, // 36
        nullptr, // 37
        "File not open",
        nullptr, // 39
        nullptr, // 40
        "Too many parameters in call function",
        nullptr, // 42
        nullptr, // 43
        nullptr, // 44
        nullptr, // 45
        nullptr, // 46
        nullptr, // 47
        nullptr, // 48
        nullptr, // 49
        "Unary minus can not use for string type",
        "Compare with zero can not use for string type",
        "Arithmetic operator can not use for string type",
        "Can not compare string and digital type",
        "Error format of float number (is two point in float number)",
        "Error format of hex number",
        "Error format of number (is point and 'x' letter in hex number)",
        "String do not have right quote",
        "Current count dimension of array is not equal that DIM operator",
        "One or many current dimension of array is too big",
        nullptr, // 60
        nullptr, // 61
        nullptr, // 62
        nullptr, // 63
        "Do not clear left in primary (debug error)",
        "Do not clear left in run user function (debug error)",
        "Do not found NEXT operator for FOR operator",
        nullptr, // 67
        nullptr, // 68
        "Parameter of NEXT operator must be variable or array element",
        "Do not found ELSE or ENDIF operator for IF operator",
        "Do not found FOR operator for this NEXT operator",
        "Missing '(' in DIM operator or array",
        "Can not cast float to string",
        "Can not cast int to string",
        "Can not cast string to float",
        "Can not cast string to int",
        "Index of array must not be zero",
        "Do not clear ptr in setptr for savewrapper (debug error)",
        "Array dimension less than zero",
        "Error file name format in OPEN operator",
        "Error wrire to output stream",
        "stop message",
    };
    // The loop below indexes this table by code, so a lost or extra row would shift the later
    // texts against their codes. The count catches that at compile time.
    static_assert(sizeof expected / sizeof expected[0] == 83, "codes 0 to 82");
    const char* const placeholder = "System error. Please contact your dealer";
    const char* shared = nullptr;
    unsigned placeholders = 0;
    for (unsigned code = 0; code < 83; ++code) {
        SCOPED_TRACE(code);
        if (expected[code]) {
            EXPECT_STREQ(yb_errmessage[code], expected[code]);
            EXPECT_EQ(released(code, yb_errmessage), expectedrelease(expected[code], code));
            continue;
        }
        ++placeholders;
        EXPECT_STREQ(yb_errmessage[code], placeholder);
        if (!shared)
            shared = yb_errmessage[code];
        // EXPECT_EQ on two const char* compares addresses, not characters. Code 11, the first
        // placeholder row, supplies the address that the later ones must repeat.
        EXPECT_EQ(yb_errmessage[code], shared) << "placeholder rows share one text";
    }
    EXPECT_EQ(placeholders, 26u);
}

TEST(Err, LibraryCodesBeyondTheOriginalTable)
{
    const char* const expected[] = {
        "Expression or call nested too deeply", "String too long", "Too many GOSUB without RETURN",
        "Array has too many elements",          "Not enough memory", "Too many open files",
        "Function returned no text",            "Interpreter is running a program",
        "Memory limit reached",                 "File access denied",
        "Time limit reached",                   "Statement limit reached",
    };
    // Row i belongs to code 83 + i: row 6, "Function returned no text", is code 89, and the named
    // constants below must agree with that numbering.
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(released(83 + i, yb_errmessage), expectedrelease(expected[i], 83 + i));
    EXPECT_EQ(yb_errnesting, 83u);
    EXPECT_EQ(yb_errnotext, 89u);
    EXPECT_EQ(yb_errbusy, 90u);
    EXPECT_EQ(yb_errstatementlimit, 94u);
}

TEST(Err, ReleaseOfCodeZeroAndOfCodesBeyondTheTable)
{
    EXPECT_EQ(released(0, yb_errmessage), expectedrelease("End programm OK", 0));
    EXPECT_EQ(released(yb_errmessagecount, yb_errmessage), expectedrelease("Unknown error", yb_errmessagecount));
    // 4000000000 is above 2147483647, so in a 32-bit signed int it would turn negative and slip
    // past a check against the upper bound.
    EXPECT_EQ(released(4000000000u, yb_errmessage), expectedrelease("Unknown error", 4000000000u));

    const char* const host[] = {"zero", "one", "two"};
    EXPECT_EQ(released(2, host), expectedrelease("two", 2));
    std::ostringstream os;
    // With a count of 3, code 3 is the first one past the end, and release has to supply its own
    // text instead of host[3].
    yb_err(3).release(&os, host, 3);
    EXPECT_EQ(os.str(), expectedrelease("Unknown error", 3));
}

TEST(Err, ReleaseFlushesAfterEachNewline)
{
    flushlog buf;
    std::ostream os(&buf);
    yb_err(1).release(&os, yb_errmessage);
    // Must be an ASSERT, since the next lines index the first two snapshots. Further flushes are
    // allowed.
    ASSERT_GE(buf.flushes.size(), 2u);
    EXPECT_EQ(buf.flushes[0], "\n");
    // The length is needed because of the NUL in the middle: 1 newline, 14 characters of text, 1
    // NUL and 1 newline make 17.
    EXPECT_EQ(buf.flushes[1], std::string("\nDivide by zero\0\n", 17));
    EXPECT_EQ(buf.str(), expectedrelease("Divide by zero", 1));
}

TEST(Err, CopiesKeepTheCodeAndGenerationThrows)
{
    yb_err original(57);
    yb_err copy(original);
    EXPECT_EQ(copy.getcode(), 57u);
    // Starts with a different code, so that the 57 read afterwards can come from the assignment
    // alone.
    yb_err assigned(1);
    assigned = original;
    EXPECT_EQ(assigned.getcode(), 57u);
    const yb_err& base = copy;
    EXPECT_EQ(base.getcode(), 57u);

    try {
        // The call has to leave by throwing; if it returned, FAIL would end the test.
        yb_errorgeneration(yb_err81);
        FAIL() << "no exception";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), 81u);
    }
    EXPECT_EQ(yb_err52, 52u);
    EXPECT_EQ(yb_basecodeerror, 0u);
}
