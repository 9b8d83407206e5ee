// Loading a program: one scan for labels, one for the items of DATA.
#include <memory>
#include <new>

#include "ybasic.h"

#include "../compiled/yb_compiled.h"

void yb_ybasic::load(std::istream* program, int full)
{
    checkidle();
    yb_memscope scope(memory);
    // The compiled statements of the text before give their memory back.
    compiledcode->clear();
    timestart = now();
    lexprog.setin(program);
    if (!program) {
        programheld.clear();
        timestop = now();
        return;
    }
    struct loadingflag {
        bool& flag;
        explicit loadingflag(bool& f) : flag(f) { flag = true; }
        ~loadingflag() { flag = false; }
    } guard(loading);
    yb_attentionscope attentive(&threadattention);
    try {
        chargetext(program);
        clear(full);
        std::streampos start = lexprog.getptr();
        scanlabels();
        yb_seekg(program, start);
        scandata();
        yb_seekg(program, start);
        linebreakpassed = nolinebreak;
        placelinebreaks();
        yb_seekg(program, start);
    } catch (const std::bad_alloc& failure) {
        yb_allocfailed(failure);
    }
    stoppos = lexprog.getptr();
    stopcode = 0;
    endflag = false;
    waitingforinput = false;
    timestop = now();
}

// A program held in memory is charged as long as it is loaded: its text is
// what a program's author controls most directly.
void yb_ybasic::chargetext(std::istream* program)
{
    programheld.clear();
    if (auto* text = dynamic_cast<yb_memorybuf*>(program->rdbuf()))
        programheld.grow(yb_memfootprint(text->size()));
}

// A label is a decimal number right after a line end; its position is where
// the lexer began reading that line end.  A number that begins the program
// is a label too, with the program start as its position.
void yb_ybasic::scanlabels()
{
    std::streampos start = lexprog.getptr();
    if (lexprog.get_lex() == lex_decimal)
        addlabel(start);
    else
        lexprog.putbacklex();
    for (;;) {
        int type = lexprog.get_lex();
        if (type == lex_endfile)
            return;
        if (type != lex_eol)
            continue;
        std::streampos lineend = lexprog.putbackpos;
        if (lexprog.get_lex() != lex_decimal) {
            lexprog.putbacklex();
            continue;
        }
        addlabel(lineend);
    }
}

void yb_ybasic::addlabel(std::streampos pos)
{
    ++jumpgeneration;
    yb_tablekey key(lexprog.name);
    if (yb_findcommon<yb_label>(key, labeltable))
        yb_errorgeneration(yb_err10);
    std::unique_ptr<yb_label> label(new yb_label(lexprog.name, pos));
    labeltable.put(label.get(), key.tablehash());
    label.release();
}

// The texts of all lexemes after DATA keywords, in program order, nothing
// between them, then one NUL.  DATA inside a comment is not collected.
void yb_ybasic::scandata()
{
    if (!datapool)
        datapool = new yb_datapool;
    fillpool(*datapool);
    lexdata.setin(datapool);
    yb_seekg(datapool, lexdata.startpos);
    lexdata.get_lex();
}

void yb_ybasic::fillpool(yb_datapool& pool)
{
    // A failed allocation in the pool's buffer reaches load as itself, not
    // as a stream state.
    pool.exceptions(std::ios_base::badbit);
    pool.clear();
    for (;;) {
        int type = lexprog.get_lex();
        if (type == lex_endfile)
            break;
        if (type != lex_operator)
            continue;
        if (lexprog.is(yb_kw_rem)) {
            lexprog.op_rem();
            continue;
        }
        if (!lexprog.is(yb_kw_data))
            continue;
        while ((type = lexprog.get_lex()) != lex_eol && type != lex_endfile) {
            pool.write(lexprog.text(), lexprog.name.getcount() - 1);
        }
        if (type == lex_endfile)
            break;
    }
    pool.put(yb_const_endstring);
    if (pool.bad())
        yb_errorgeneration(yb_errnomemory);
}
