// The lexer: kinds and texts of lexemes, line ends, string literals,
// numbers, names and their classification, length limits, errors and the
// stream positions it leaves behind.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ybasic.h"

namespace {

// One lexeme as the tests compare it: equality needs both the kind and the text to match, so a
// vector of these describes a whole tokenised line and EXPECT_EQ can check it at once.
struct lexeme {
    int kind;
    std::string text;
    bool operator==(const lexeme& o) const { return kind == o.kind && text == o.text; }
};

// GoogleTest finds this operator through the type's namespace and uses it to print a mismatch as a
// kind and a text. Without it a failure would show only raw bytes.
std::ostream& operator<<(std::ostream& os, const lexeme& l)
{
    return os << "{" << l.kind << ", \"" << l.text << "\"}";
}

// Builds a string from an explicit length, so that a zero byte inside survives. The constructor
// that takes only a pointer would stop there: str("'a\0b'", 5) keeps all five characters, not just
// the first two.
std::string str(const char* text, size_t n) { return std::string(text, n); }

// Every lexer test runs over a standard string stream and over the
// library's own memory stream, which the lexer reads by a faster path.
class Lexer : public ::testing::TestWithParam<bool> {
protected:
    // This interpreter has no streams and runs no program. It only gives the lexer its name
    // tables, so a name that is not built in comes out as lex_undefined.
    Lexer() : interp(nullptr, nullptr, nullptr) {}

    std::unique_ptr<std::istream> makestream(const std::string& text) const
    {
        if (GetParam())
            return std::unique_ptr<std::istream>(new yb_memorystream(text));
        return std::unique_ptr<std::istream>(new std::istringstream(text));
    }

    void open(const std::string& text, yb_ybasic* basic = nullptr)
    {
        // The lexer holds a plain pointer to the stream, so it has to go before the assignment
        // below destroys the old stream.
        lex.reset();
        in = makestream(text);
        lex.reset(new yb_lex(in.get(), basic ? basic : &interp));
    }

    // The text the name view shows for the current lexeme.
    std::string current() const
    {
        // The view has no data until a first lexeme has been stored. Afterwards its count includes
        // the closing zero byte, which is why one is taken off: "ABC" has a count of 4.
        if (!lex->name.getdata())
            return "";
        return std::string(lex->name.getdata(), lex->name.getcount() - 1);
    }

    // Reads one lexeme and checks on the way what holds for every read: the returned kind is also
    // what gettype reports, and the text starts at the front of lexbuf and ends in a zero byte.
    lexeme next()
    {
        int kind = lex->get_lex();
        EXPECT_EQ(kind, lex->gettype());
        // These two kinds store no text of their own. The view may still be empty then, and count
        // - 1 would wrap round to a huge index.
        if (kind != lex_endfile && kind != lex_other) {
            EXPECT_EQ(lex->name.getdata(), lex->lexbuf.getdata());
            EXPECT_EQ(lex->name[lex->name.getcount() - 1], '\0');
        }
        return {kind, current()};
    }

    // Every lexeme up to the end of the stream.
    std::vector<lexeme> all(const std::string& text, yb_ybasic* basic = nullptr)
    {
        open(text, basic);
        std::vector<lexeme> out;
        // The bound turns a lexer that never reports the end of the stream into a failed test
        // instead of a hang. Inputs used with this helper must therefore stay below 1000 lexemes.
        for (int guard = 0; guard < 1000; ++guard) {
            lexeme l = next();
            if (l.kind == lex_endfile)
                return out;
            out.push_back(l);
        }
        ADD_FAILURE() << "no end of stream";
        return out;
    }

    // Reads one lexeme that is expected to fail and returns the error code. When nothing is thrown
    // the result is ~0u, which matches none of the codes the tests expect.
    unsigned failure()
    {
        try {
            lex->get_lex();
        } catch (const yb_err& e) {
            return e.getcode();
        }
        return ~0u;
    }

    std::streamoff pos() const { return std::streamoff(lex->getptr()); }

    // The order of these three matters: members are destroyed from the last to the first, so the
    // lexer goes before the stream and the interpreter it was given pointers to.
    yb_ybasic interp;
    std::unique_ptr<std::istream> in;
    std::unique_ptr<yb_lex> lex;
};

// A stream buffer whose reads fail with an exception.
class brokenbuf : public std::streambuf {
protected:
    // The buffer never sets up a get area, so the very first read ends up here and throws.
    int_type underflow() override { throw std::runtime_error("device failure"); }
};

// Has the signature of a host function so that a name can be registered with it. The tests only
// classify that name, so the value returned plays no part.
float hostfloat(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*, const int*,
                const char*)
{
    return 1.0f;
}

} // namespace

// ---- basics ------------------------------------------------------------------

TEST_P(Lexer, EmptyStreamGivesEndfileEveryTime)
{
    // A new lexer already reports lex_endfile with an empty view before anything is read. Its
    // buffer of 4096 bytes is what sets the length limits tested further down: 4095 characters and
    // a closing zero byte.
    open("");
    EXPECT_EQ(lex->gettype(), lex_endfile);
    EXPECT_EQ(lex->name.getcount(), 0u);
    EXPECT_EQ(lex->lexbuf.getcount(), 4096u);
    EXPECT_EQ(lex->get_lex(), lex_endfile);
    EXPECT_EQ(lex->get_lex(), lex_endfile);
    EXPECT_EQ(lex->gettype(), lex_endfile);

    open(" \t\f ");
    EXPECT_EQ(lex->get_lex(), lex_endfile);
}

TEST_P(Lexer, SingleCharacterLexemes)
{
    // No operator is longer than one character: the "<=" near the end of the input gives lex_less
    // and lex_equ, and "<>" gives lex_less and lex_greater. Joining them is left to whoever reads
    // the lexemes.
    const std::vector<lexeme> expected = {
        {lex_plus, "+"},   {lex_minus, "-"},   {lex_asterisk, "*"}, {lex_slash, "/"}, {lex_pow, "^"},
        {lex_equ, "="},    {lex_lp, "("},      {lex_rp, ")"},       {lex_sc, ";"},    {lex_comma, ","},
        {lex_less, "<"},   {lex_greater, ">"}, {lex_sharp, "#"},    {lex_at, "@"},    {lex_less, "<"},
        {lex_equ, "="},    {lex_less, "<"},    {lex_greater, ">"},
    };
    EXPECT_EQ(all("+-*/^=();,<>#@<= <>"), expected);
    EXPECT_EQ(lex->name.getcount(), 2u);
}

TEST_P(Lexer, OtherCharactersKeepThePreviousText)
{
    // The zero byte is built with a count because the literal "\0" would convert to an empty
    // string. The bytes from 0x80 up are there because they are negative where char is signed.
    const std::string others[] = {":", "!", "&", "?", "[", "]", "_", "$", "%", "\v", "{", "~", "\\",
                                  "`", "\x7f", "\x80", "\xe9", "\xff", std::string(1, '\0'), "\x01"};
    for (const std::string& c : others) {
        SCOPED_TRACE("character " + std::to_string(static_cast<unsigned char>(c[0])));
        open("ABC " + c);
        EXPECT_EQ(next(), (lexeme{lex_undefined, "ABC"}));
        EXPECT_EQ(lex->get_lex(), lex_other);
        EXPECT_EQ(current(), "ABC");
        EXPECT_EQ(lex->name.getcount(), 4u);
        EXPECT_STREQ(lex->text(), "ABC");
        EXPECT_EQ(lex->get_lex(), lex_endfile);
        // The end of the stream keeps the earlier text just as lex_other does, so the text alone
        // never tells which lexeme was read last.
        EXPECT_EQ(current(), "ABC");
    }
    // The kept text may also be a literal, quotes included, and the next lexeme with a text of its
    // own replaces it.
    open("'q' ! (");
    next();
    EXPECT_EQ(lex->get_lex(), lex_other);
    EXPECT_EQ(current(), "'q'");
    EXPECT_EQ(next(), (lexeme{lex_lp, "("}));
}

TEST_P(Lexer, BlanksTabsAndFormFeedsAreSkipped)
{
    EXPECT_EQ(all(" \t\fA \t B\f"), (std::vector<lexeme>{{lex_undefined, "A"}, {lex_undefined, "B"}}));
    open("  \t X");
    next();
    EXPECT_EQ(std::streamoff(lex->putbackpos), 0) << "the putback position lies before the blanks";
    // Two blanks, a tab, a blank and X make five characters, so the position is just behind the
    // name.
    EXPECT_EQ(pos(), 5);
}

// ---- line ends ----------------------------------------------------------------

TEST_P(Lexer, LineEnds)
{
    struct row {
        std::string text;
        std::vector<lexeme> lexemes;
    };
    const lexeme cr{lex_eol, "\r"}, lf{lex_eol, "\n"};
    const lexeme a{lex_undefined, "A"};
    // CR LF and LF CR each count as one line end, whose text is the first character alone. Pairs
    // are formed from the left: in "\r\r\n" the first CR stands alone and the second takes the LF,
    // while in "\n\r\n" the LF takes the CR and the last LF is a line end of its own.
    const row rows[] = {
        {"\r\n", {cr}},
        {"\n\r", {lf}},
        {"\r", {cr}},
        {"\n", {lf}},
        {"\r\r", {cr, cr}},
        {"\n\n", {lf, lf}},
        {"\r\n\r\n", {cr, cr}},
        {"\n\r\n", {lf, lf}},
        {"\r\r\n", {cr, cr}},
        {"\r\n\n", {cr, lf}},
        {"A\r\nA\n\rA\rA\nA", {a, cr, a, lf, a, cr, a, lf, a}},
        {"  \t \n", {lf}},
        {"A \t\r\n \t\r\nA", {a, cr, cr, a}},
        {"\v\n", {{lex_other, ""}, lf}},
    };
    for (const row& r : rows) {
        std::string shown;
        for (char c : r.text)
            shown += c == '\r' ? "CR " : c == '\n' ? "LF " : std::string(1, c) + " ";
        SCOPED_TRACE(shown);
        std::vector<lexeme> got = all(r.text);
        // The text beside lex_other is not its own, so a leading one is blanked before the
        // comparison.
        if (!got.empty() && got[0].kind == lex_other)
            got[0].text = "";
        EXPECT_EQ(got, r.lexemes);
    }
}

TEST_P(Lexer, LineEndConsumesItsPartner)
{
    open("\r\nX");
    EXPECT_EQ(lex->get_lex(), lex_eol);
    EXPECT_EQ(pos(), 2);
    open("\n\rX");
    EXPECT_EQ(lex->get_lex(), lex_eol);
    EXPECT_EQ(pos(), 2);
    // A second CR is no partner for the first, so it has to stay in the stream and the position is
    // 1, not 2.
    open("\r\rX");
    EXPECT_EQ(lex->get_lex(), lex_eol);
    EXPECT_EQ(pos(), 1);

    // A line end at the very end of the stream leaves the stream usable.
    open("X\r");
    next();
    // Looking for a partner behind the last CR runs into the end of the stream. No state flag may
    // remain from that, or the position could not be read and the next call would not give a plain
    // lex_endfile.
    EXPECT_EQ(lex->get_lex(), lex_eol);
    EXPECT_TRUE(in->good());
    EXPECT_EQ(pos(), 2);
    EXPECT_EQ(lex->get_lex(), lex_endfile);
}

// ---- string literals -----------------------------------------------------------

TEST_P(Lexer, StringLiterals)
{
    struct row {
        std::string text;
        std::vector<lexeme> lexemes;
    };
    // The text keeps its quotes and everything between them, line ends included. There is no
    // escape: a doubled quote closes one literal and opens the next, so 'It''s' gives 'It' and
    // 's', and a backslash is an ordinary character, so "\" is complete.
    const row rows[] = {
        {"'It''s'", {{lex_string, "'It'"}, {lex_string, "'s'"}}},
        {"\"it's\"", {{lex_string, "\"it's\""}}},
        {"'say \"hi\"'", {{lex_string, "'say \"hi\"'"}}},
        {"''", {{lex_string, "''"}}},
        {"\"\"", {{lex_string, "\"\""}}},
        {"'a\r\nb\rc\nd'", {{lex_string, "'a\r\nb\rc\nd'"}}},
        {"'  two  blanks '", {{lex_string, "'  two  blanks '"}}},
        {str("'a\0b'", 5), {{lex_string, str("'a\0b'", 5)}}},
        {"'x'Y", {{lex_string, "'x'"}, {lex_undefined, "Y"}}},
        {"\"\\\"", {{lex_string, "\"\\\""}}},
        {"'\xe9\xff'", {{lex_string, "'\xe9\xff'"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(all(r.text), r.lexemes);
    }
}

TEST_P(Lexer, UnterminatedStringRaises57AtTheLiteralStart)
{
    // Only the quote that opened a literal closes it, so the double quote at the end does not help
    // here. The position goes back to 1, just behind X, and the second attempt meets the same
    // error from there.
    open("X  'ab\r\n\r\ncd \"");
    EXPECT_EQ(next(), (lexeme{lex_undefined, "X"}));
    EXPECT_EQ(failure(), 57u);
    EXPECT_EQ(pos(), 1) << "back at the putback position, blanks included";
    EXPECT_TRUE(in->good());
    EXPECT_EQ(lex->gettype(), lex_undefined) << "the previous kind stays";
    EXPECT_EQ(failure(), 57u);
    EXPECT_EQ(pos(), 1);

    open("\"abc'");
    EXPECT_EQ(failure(), 57u);
    EXPECT_EQ(pos(), 0);
    EXPECT_TRUE(in->good());
}

// ---- numbers -------------------------------------------------------------------

TEST_P(Lexer, Numbers)
{
    struct row {
        std::string text;
        std::vector<lexeme> lexemes;
    };
    // A number ends at the first character that cannot continue it, and that character starts the
    // next lexeme. There is no exponent, so 1e5 is 1 and the name e5, and a sign is a lexeme
    // apart. A lone point counts as a float and a bare 0x as a hex number; the lexer does not ask
    // for digits.
    const row rows[] = {
        {"123", {{lex_decimal, "123"}}},
        {"007", {{lex_decimal, "007"}}},
        {"0", {{lex_decimal, "0"}}},
        {".5", {{lex_float, ".5"}}},
        {"5.", {{lex_float, "5."}}},
        {"0.25", {{lex_float, "0.25"}}},
        {".", {{lex_float, "."}}},
        {"0x1F", {{lex_hex, "0x1F"}}},
        {"0XaB", {{lex_hex, "0XaB"}}},
        {"0xAbCdEf09", {{lex_hex, "0xAbCdEf09"}}},
        {"0x", {{lex_hex, "0x"}}},
        {"0X", {{lex_hex, "0X"}}},
        {"1e5", {{lex_decimal, "1"}, {lex_undefined, "e5"}}},
        {"12ab", {{lex_decimal, "12"}, {lex_undefined, "ab"}}},
        {"0x1g", {{lex_hex, "0x1"}, {lex_undefined, "g"}}},
        {"0xfG", {{lex_hex, "0xf"}, {lex_undefined, "G"}}},
        {"-5", {{lex_minus, "-"}, {lex_decimal, "5"}}},
        {"3+4", {{lex_decimal, "3"}, {lex_plus, "+"}, {lex_decimal, "4"}}},
        {"1,2.5;", {{lex_decimal, "1"}, {lex_comma, ","}, {lex_float, "2.5"}, {lex_sc, ";"}}},
        {"10PRINT", {{lex_decimal, "10"}, {lex_operator, "PRINT"}}},
        {".B", {{lex_float, "."}, {lex_undefined, "B"}}},
        {"1 2", {{lex_decimal, "1"}, {lex_decimal, "2"}}},
        {"7\r\n", {{lex_decimal, "7"}, {lex_eol, "\r"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(all(r.text), r.lexemes);
    }

    // A number at the end of the stream leaves a usable position behind it.
    open("12");
    EXPECT_EQ(next(), (lexeme{lex_decimal, "12"}));
    EXPECT_EQ(pos(), 2);
    open("0x1F ");
    next();
    EXPECT_EQ(pos(), 4);
}

TEST_P(Lexer, NumberFormatErrorsLeaveTheStreamBehindTheOffendingCharacter)
{
    struct row {
        const char* text;
        unsigned code;
        std::streamoff after;
    };
    // 54 is a second point, 55 an x anywhere but behind a single leading 0, and 56 a point in a
    // hex number. The last column counts characters from the start of the number, the offending
    // one included.
    const row rows[] = {
        {"1.2.3", 54, 4}, {"..", 54, 2},   {"5..", 54, 3},  {"12x", 55, 3},  {"0xx1", 55, 3},
        {"0.x", 55, 3},   {"00x", 55, 3},  {".x", 55, 2},   {"0X1X", 55, 4}, {"1X", 55, 2},
        {"0x1.5", 56, 4}, {"0x.", 56, 3},  {"0X.1", 56, 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        open(std::string("A  ") + r.text);
        next();
        EXPECT_EQ(failure(), r.code);
        // The prefix "A  " adds 3: for 1.2.3 the second point is the fourth character, so the
        // stream stands at 7. Unlike an unterminated literal or an overlong lexeme, a malformed
        // number is not rewound.
        EXPECT_EQ(pos(), r.after + 3);
        EXPECT_EQ(lex->gettype(), lex_undefined) << "the previous kind stays";
    }
}

// ---- names ---------------------------------------------------------------------

TEST_P(Lexer, NameCharacters)
{
    struct row {
        std::string text;
        std::vector<lexeme> lexemes;
    };
    // A name starts with a letter and goes on with letters, digits, _, $ and % in any order. The
    // literal with \xe9 is split in two because a B directly behind it would be read as another
    // hex digit of the escape. Its lex_other row shows "A", the text kept from the name before.
    const row rows[] = {
        {"A_1$", {{lex_undefined, "A_1$"}}},
        {"A$B", {{lex_undefined, "A$B"}}},
        {"X%%", {{lex_undefined, "X%%"}}},
        {"a1b2_", {{lex_undefined, "a1b2_"}}},
        {"_A", {{lex_other, ""}, {lex_undefined, "A"}}},
        {"A\xe9" "B", {{lex_undefined, "A"}, {lex_other, "A"}, {lex_undefined, "B"}}},
        {"A.B", {{lex_undefined, "A"}, {lex_float, "."}, {lex_undefined, "B"}}},
        {"N$(1)", {{lex_undefined, "N$"}, {lex_lp, "("}, {lex_decimal, "1"}, {lex_rp, ")"}}},
        {"print", {{lex_undefined, "print"}}},
        {"Print", {{lex_undefined, "Print"}}},
        {"PRINTX", {{lex_undefined, "PRINTX"}}},
        {"THEN", {{lex_undefined, "THEN"}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        std::vector<lexeme> got = all(r.text);
        if (!got.empty() && got[0].kind == lex_other)
            got[0].text = "";
        EXPECT_EQ(got, r.lexemes);
    }
}

TEST_P(Lexer, NameViewCountsTheTerminator)
{
    // The counts are the length plus one: PRINT gives 6, 'ab' with its quotes 5, 0x1F 5. The CR LF
    // pair gives 2, as only the CR is stored.
    open("PRINT 'ab' 0x1F\r\n");
    next();
    EXPECT_EQ(lex->name.getcount(), 6u);
    next();
    EXPECT_EQ(lex->name.getcount(), 5u);
    next();
    EXPECT_EQ(lex->name.getcount(), 5u);
    next();
    EXPECT_EQ(lex->name.getcount(), 2u);
}

TEST_P(Lexer, KeywordsAreRecognisedByText)
{
    // The comparison takes the whole text and its case, so neither THENX nor then passes for THEN.
    // It does not depend on the kind: THEN is lex_undefined, ELSE an operator and # a lexeme of
    // its own, and all three are recognised.
    open("THEN THENX then ELSE # TO");
    next();
    EXPECT_TRUE(lex->is(yb_kw_then));
    EXPECT_FALSE(lex->is(yb_kw_to));
    next();
    EXPECT_FALSE(lex->is(yb_kw_then));
    next();
    EXPECT_FALSE(lex->is(yb_kw_then));
    EXPECT_EQ(next().kind, lex_operator);
    EXPECT_TRUE(lex->is(yb_kw_else));
    EXPECT_EQ(next().kind, lex_sharp);
    EXPECT_TRUE(lex->is(yb_kw_sharp));
    next();
    EXPECT_TRUE(lex->is(yb_kw_to));
}

// ---- classification -------------------------------------------------------------

class LexerClassify : public Lexer {
protected:
    // The program creates the variables X, S$ and FOO and the arrays ARR and B%, so that the
    // interpreter's tables have something to find. The stream is declared before the interpreter
    // because the interpreter is constructed with its address.
    LexerClassify()
        : program("X = 1\nDIM ARR(3)\nS$ = 'a'\nFOO = 2\nDIM B%(2)\n"), basic(&program, nullptr, nullptr)
    {
    }
    // The run is here and not in the constructor because ASSERT_EQ returns from the function,
    // which a constructor does not allow. If it fails, the test body is skipped.
    void SetUp() override { ASSERT_EQ(basic.run(), ENDFILEEND); }

    std::istringstream program;
    yb_ybasic basic;
};

TEST_P(LexerClassify, FirstTableHoldingTheNameGivesTheKind)
{
    // FOO is already a variable from the program's run. Registering a function of the same name
    // shows the order of the search: operators, functions, variables, arrays, with the first hit
    // deciding.
    basic.setuserfunfloat("FOO", hostfloat);
    struct row {
        const char* name;
        int kind;
    };
    const row rows[] = {
        {"PRINT", lex_operator}, {"ENDIF", lex_operator},   {"DATA", lex_operator}, {"print", lex_undefined},
        {"SIN", lex_function},   {"INT%", lex_function},    {"sin", lex_undefined}, {"X", lex_variable},
        {"x", lex_undefined},    {"ARR", lex_array},        {"arr", lex_undefined}, {"S$", lex_variable},
        {"S", lex_undefined},    {"B%", lex_array},         {"B", lex_undefined},   {"FOO", lex_function},
        {"Y", lex_undefined},    {"THEN", lex_undefined},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        open(r.name, &basic);
        EXPECT_EQ(next(), (lexeme{r.kind, r.name}));
        switch (r.kind) {
        case lex_operator: EXPECT_NE(lex->foundoperator, nullptr); break;
        case lex_function: EXPECT_NE(lex->foundfun, nullptr); break;
        case lex_variable: EXPECT_NE(lex->foundvar, nullptr); break;
        case lex_array: EXPECT_NE(lex->foundarray, nullptr); break;
        default:
            // A name found nowhere has been through all four tables, so each search has left a
            // null pointer.
            EXPECT_EQ(lex->foundoperator, nullptr);
            EXPECT_EQ(lex->foundfun, nullptr);
            EXPECT_EQ(lex->foundvar, nullptr);
            EXPECT_EQ(lex->foundarray, nullptr);
        }
    }
}

TEST_P(LexerClassify, FoundPointersChangeOnlyWhenTheirTableIsSearched)
{
    open("X + PRINT ARR Q", &basic);
    next();
    yb_varone* x = lex->foundvar;
    ASSERT_NE(x, nullptr);
    // The name stored in the table counts its closing zero byte as well, so X has a length of 2.
    EXPECT_EQ(std::string(x->getdata(), x->getcount()), std::string("X\0", 2));
    next(); // "+": no lookup
    EXPECT_EQ(lex->foundvar, x);
    next(); // PRINT: found in the first table
    EXPECT_EQ(lex->foundvar, x);
    EXPECT_NE(lex->foundoperator, nullptr);
    next(); // ARR: every table searched up to the arrays
    EXPECT_EQ(lex->foundoperator, nullptr);
    EXPECT_EQ(lex->foundfun, nullptr);
    // The search for ARR misses in the first three tables, which overwrites the pointer kept since
    // X. A caller that needs a found pointer must take it before reading the next name.
    EXPECT_EQ(lex->foundvar, nullptr);
    EXPECT_NE(lex->foundarray, nullptr);
    next();
    EXPECT_EQ(lex->foundarray, nullptr);
}

TEST_P(LexerClassify, ANameReadsAsVariableOnceItExists)
{
    open("Y", &basic);
    EXPECT_EQ(lex->get_lex(), lex_undefined);
    // The kind is worked out anew at each read. Once the host has created Y, putting the lexeme
    // back and reading it again gives lex_variable from the same text.
    ASSERT_TRUE(basic.writevar("Y", 2.0f));
    lex->putbacklex();
    EXPECT_EQ(lex->get_lex(), lex_variable);
}

// ---- length limits --------------------------------------------------------------

TEST_P(Lexer, LongestNameAndNumberAreAccepted)
{
    // 4095 characters and the zero byte fill the buffer exactly. The other lexemes below are built
    // to the same length: 2 + 4093 for the hex number and 4000 + 1 + 94 for the float.
    const std::string name(4095, 'N');
    EXPECT_EQ(all(name + "+"), (std::vector<lexeme>{{lex_undefined, name}, {lex_plus, "+"}}));
    EXPECT_EQ(all(name), (std::vector<lexeme>{{lex_undefined, name}}));
    EXPECT_EQ(lex->name.getcount(), 4096u);

    const std::string digits(4095, '7');
    EXPECT_EQ(all(digits + ")"), (std::vector<lexeme>{{lex_decimal, digits}, {lex_rp, ")"}}));
    const std::string hex = "0x" + std::string(4093, 'f');
    EXPECT_EQ(all(hex), (std::vector<lexeme>{{lex_hex, hex}}));
    const std::string fl = std::string(4000, '1') + "." + std::string(94, '2');
    EXPECT_EQ(all(fl), (std::vector<lexeme>{{lex_float, fl}}));
}

TEST_P(Lexer, TooLongNameOrNumberRaises6AtTheLexemeStart)
{
    // Apart from the name of 5000, these are one character over the limit at 4096, for example 2 +
    // 4094 for the hex number. In the last two it is a closing point or % that no longer fits, so
    // the limit has to hold for every character added.
    const std::string texts[] = {std::string(4096, 'N'), std::string(5000, 'N'), std::string(4096, '7'),
                                 "0x" + std::string(4094, 'a'), std::string(4095, '1') + ".",
                                 std::string(4094, 'N') + "$%"};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t.substr(0, 3) + "... of " + std::to_string(t.size()));
        open("A \t" + t + " B");
        next();
        EXPECT_EQ(failure(), 6u);
        EXPECT_EQ(pos(), 1);
        EXPECT_TRUE(in->good());
        EXPECT_EQ(lex->gettype(), lex_undefined);
    }
}

TEST_P(Lexer, StringLiteralLengthLimit)
{
    // The quotes count towards the limit, so 4093 characters between them make the longest literal
    // of 4095.
    const std::string fits = "'" + std::string(4093, 's') + "'";
    EXPECT_EQ(all(fits + "X"), (std::vector<lexeme>{{lex_string, fits}, {lex_undefined, "X"}}));
    EXPECT_EQ(all(fits), (std::vector<lexeme>{{lex_string, fits}}));
    EXPECT_EQ(lex->name.getcount(), 4096u);

    // The last of these has no closing quote, yet it gives 6 and not 57: the buffer is full before
    // the end of the stream is reached.
    const std::string texts[] = {"\"" + std::string(4094, 's') + "\"", "'" + std::string(6000, 's') + "'",
                                 "'" + std::string(6000, 's')};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t.size());
        open("A  " + t);
        next();
        EXPECT_EQ(failure(), 6u);
        EXPECT_EQ(pos(), 1);
        EXPECT_TRUE(in->good());
        EXPECT_EQ(failure(), 6u) << "the same literal fails again";
    }
}

// ---- positions, put back and attaching streams --------------------------------------

TEST_P(Lexer, PutbackRereadsTheSameLexeme)
{
    // Each round reads a lexeme, puts it back and reads it again, expecting the same kind, text
    // and positions. The input mixes lexemes with and without a text of their own, a line end and
    // blanks, and the end of the stream goes through the same checks before the loop returns.
    const std::string text = "  PRINT\t'str' 0x1F 2.5 X$ : \r\n# @ 12";
    open(text);
    for (int guard = 0; guard < 30; ++guard) {
        std::streamoff before = pos();
        int kind = lex->get_lex();
        std::string txt = current();
        std::streamoff putback = std::streamoff(lex->putbackpos);
        std::streamoff after = pos();
        EXPECT_EQ(putback, before);
        lex->putbacklex();
        EXPECT_EQ(pos(), before);
        EXPECT_EQ(lex->gettype(), kind) << "putback leaves the kind";
        EXPECT_EQ(lex->get_lex(), kind);
        EXPECT_EQ(current(), txt);
        EXPECT_EQ(std::streamoff(lex->putbackpos), putback);
        EXPECT_EQ(pos(), after);
        if (kind == lex_endfile)
            return;
    }
    ADD_FAILURE() << "no end of stream";
}

TEST_P(Lexer, EndOfStreamIsStickyUntilTheStreamIsRepositioned)
{
    open("A");
    next();
    EXPECT_EQ(lex->get_lex(), lex_endfile);
    EXPECT_EQ(lex->get_lex(), lex_endfile);
    // Repositioning also clears the end-of-file state, without which the lexer would go on
    // reporting lex_endfile.
    yb_seekg(in.get(), 0);
    EXPECT_TRUE(in->good());
    EXPECT_EQ(next(), (lexeme{lex_undefined, "A"}));
    EXPECT_EQ(lex->get_lex(), lex_endfile);
    lex->putbacklex();
    EXPECT_EQ(lex->get_lex(), lex_endfile);
}

TEST_P(Lexer, SetinRecordsTheStartPosition)
{
    std::unique_ptr<std::istream> other = makestream("XY + Z");
    // Offset 3 is the plus sign in "XY + Z". Attaching must take the stream where it stands and
    // not rewind it, and startpos keeps that value while reading moves on.
    other->seekg(3);
    open("A");
    next();
    lex->setin(other.get());
    EXPECT_EQ(std::streamoff(lex->startpos), 3);
    EXPECT_EQ(std::streamoff(lex->putbackpos), 3);
    EXPECT_EQ(lex->gettype(), lex_undefined) << "attaching keeps the kind and text";
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(next(), (lexeme{lex_plus, "+"}));
    EXPECT_EQ(next(), (lexeme{lex_undefined, "Z"}));
    EXPECT_EQ(std::streamoff(lex->startpos), 3);

    // Without a stream the start position is 0, and a read is an error 9 rather than an end of
    // file.
    lex->setin(nullptr);
    EXPECT_EQ(std::streamoff(lex->startpos), 0);
    EXPECT_EQ(failure(), 9u);
}

TEST_P(Lexer, MissingOrFailingStreamRaises9)
{
    yb_lex detached(nullptr, &interp);
    EXPECT_EQ(detached.gettype(), lex_endfile);
    try {
        detached.get_lex();
        ADD_FAILURE() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), 9u);
    }

    // The exception thrown by the buffer has to reach the caller as a yb_err with code 9, as only
    // that type is caught here.
    brokenbuf broken;
    std::istream bad(&broken);
    yb_lex onbroken(&bad, &interp);
    try {
        onbroken.get_lex();
        ADD_FAILURE() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), 9u);
    }

    // The stream still holds an unread A, so it is the flag alone that makes the read fail. A bad
    // stream is thus kept apart from one that has merely ended.
    const std::ios_base::iostate states[] = {std::ios_base::badbit, std::ios_base::failbit};
    for (std::ios_base::iostate st : states) {
        open("A");
        in->setstate(st);
        EXPECT_EQ(failure(), 9u);
    }
}

TEST_P(Lexer, SeekgClearsStateFlagsFirst)
{
    open("AB CD");
    // With failbit set, the standard seekg would not move at all. yb_seekg has to clear the flags
    // before it seeks, and then reading starts at offset 3 with CD.
    in->setstate(std::ios_base::eofbit | std::ios_base::failbit);
    yb_seekg(in.get(), 3);
    EXPECT_TRUE(in->good());
    EXPECT_EQ(next(), (lexeme{lex_undefined, "CD"}));
}

namespace {
// Gives the two parameter values readable names in the test list. GoogleTest accepts only letters,
// digits and underscores there.
std::string streamname(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "MemoryStream" : "StringStream";
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Streams, Lexer, ::testing::Bool(), streamname);
// A parameterised suite runs nothing until it is instantiated, and LexerClassify does not take
// this over from its base class.
INSTANTIATE_TEST_SUITE_P(Streams, LexerClassify, ::testing::Bool(), streamname);
