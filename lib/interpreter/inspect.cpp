// What a debugger reads between runs: the GOSUBs not returned, the loops not
// ended, and expressions evaluated in the program's state.
#include <algorithm>
#include <sstream>

#include "../foundation/yb_editorlines.h"
#include "../statements/yb_forlabel.h"
#include "ybasic.h"

namespace {

// The line of a stream position as an editor counts it, as line breakpoints
// count lines.
unsigned lineat(const std::string& text, std::streampos pos)
{
    return yb_editorline(text, static_cast<std::size_t>(std::streamoff(pos)));
}

std::string printed(yb_var* value)
{
    std::ostringstream text;
    value->tostream(&text);
    return text.str();
}

} // namespace

std::vector<yb_gosubframe> yb_ybasic::gosubframes()
{
    checkidle();
    return guarded([&] {
        std::vector<yb_gosubframe> frames;
        if (!lexprog.in)
            return frames;
        std::string text = programtext();
        // The newest return position is the list's first node.
        for (unsigned k = 0; k < gosubstack.getcount(); ++k) {
            gosubstack.seek(k);
            std::streampos returnto = *gosubstack.copy();
            frames.push_back(yb_gosubframe{lineat(text, returnto), returnto});
        }
        gosubstack.seek(0);
        return frames;
    });
}

std::vector<yb_forframe> yb_ybasic::forframes()
{
    checkidle();
    return guarded([&] {
        std::vector<std::pair<std::uint64_t, yb_forframe>> loops;
        if (!lexprog.in)
            return std::vector<yb_forframe>();
        std::string text = programtext();
        fortable.foreach([&](void* entry) {
            auto* record = static_cast<yb_forlabel*>(entry);
            std::string name(record->getdata(), record->getcount() - 1);
            // A loop whose scalar counter fails the test has ended: its
            // last NEXT left it, or it was never entered.
            yb_varone* counter = yb_findcommon<yb_varone>(name.c_str(), vartable);
            if (counter && !counter->get()->getptr()->compare(record->limit, record->condition))
                return;
            loops.emplace_back(record->sequence, yb_forframe{name, printed(record->limit), printed(record->step),
                                                             lineat(text, record->getpos())});
        });
        std::sort(loops.begin(), loops.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<yb_forframe> frames;
        for (auto& loop : loops)
            frames.push_back(std::move(loop.second));
        return frames;
    });
}

yb_evalresult yb_ybasic::evalexpr(const char* text, bool hostcalls)
{
    checkidle();
    return guarded([&] {
        std::istringstream in(text ? text : "");
        yb_lex lex(&in, this);
        if (!hostcalls)
            lex.onlypurecalls();
        lex.get_lex();
        yb_holder value;
        lex.expr(&value);
        if (lex.gettype() != lex_endfile)
            yb_errorgeneration(yb_err3);
        yb_var* v = value.getptr();
        yb_evalresult result{v->isA(), printed(v), 0, 0};
        if (result.type != isa_string) {
            v->cast(&result.f);
            v->cast(&result.i);
        }
        return result;
    });
}
