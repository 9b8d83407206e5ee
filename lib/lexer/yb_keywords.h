// Keywords that handlers recognise by their text, whatever kind the lexer
// gave them.  Constant-initialised so that they exist before any static
// interpreter object is constructed.
#ifndef YB_KEYWORDS_H
#define YB_KEYWORDS_H

// A keyword text and its length including the terminator.
struct yb_keyword {
    const char* text;
    unsigned count;
};

constexpr yb_keyword yb_kw_then{"THEN", 5};
constexpr yb_keyword yb_kw_else{"ELSE", 5};
constexpr yb_keyword yb_kw_endif{"ENDIF", 6};
constexpr yb_keyword yb_kw_to{"TO", 3};
constexpr yb_keyword yb_kw_step{"STEP", 5};
constexpr yb_keyword yb_kw_next{"NEXT", 5};
constexpr yb_keyword yb_kw_for{"FOR", 4};
constexpr yb_keyword yb_kw_input{"INPUT", 6};
constexpr yb_keyword yb_kw_output{"OUTPUT", 7};
constexpr yb_keyword yb_kw_as{"AS", 3};
constexpr yb_keyword yb_kw_file{"FILE", 5};
constexpr yb_keyword yb_kw_sharp{"#", 2};
constexpr yb_keyword yb_kw_data{"DATA", 5};
constexpr yb_keyword yb_kw_rem{"REM", 4};

#endif
