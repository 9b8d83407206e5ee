// Loops that read no lexeme but may run long (the elements of a large array)
// look here for a pending interrupt or time limit of the interpreter working
// on this thread, as the lexer looks before every lexeme.
#ifndef YB_ATTENTION_H
#define YB_ATTENTION_H

#include <atomic>

// An interpreter's urgency flag and what it does when the flag is raised.
struct yb_attention {
    const std::atomic<bool>* urgent;
    void (*look)(void* owner);
    void* owner;
};

// The interpreter running or loading on this thread, if any.
inline thread_local const yb_attention* yb_threadattention = nullptr;

inline void yb_lookaround()
{
    const yb_attention* a = yb_threadattention;
    if (a && a->urgent->load(std::memory_order_relaxed))
        a->look(a->owner);
}

// Makes an interpreter the thread's for as long as it lives.
class yb_attentionscope {
public:
    explicit yb_attentionscope(const yb_attention* a) : outer(yb_threadattention) { yb_threadattention = a; }
    yb_attentionscope(const yb_attentionscope&) = delete;
    yb_attentionscope& operator=(const yb_attentionscope&) = delete;
    ~yb_attentionscope() { yb_threadattention = outer; }

private:
    const yb_attention* outer;
};

#endif
