// The value holder: owns at most one value object.
#ifndef YB_HOLDER_H
#define YB_HOLDER_H

#include "../foundation/yb_err.h"
#include "../values/yb_var.h"

template <class T>
class yb_savewrappercommon {
public:
    yb_savewrappercommon() : ptr(nullptr) {}
    yb_savewrappercommon(const yb_savewrappercommon&) = delete;
    yb_savewrappercommon& operator=(const yb_savewrappercommon&) = delete;
    ~yb_savewrappercommon() { delete ptr; }

    T* getptr() const { return ptr; }

    // Storing into an occupied holder breaks an invariant: the held value is
    // deleted and error 78 raised; the new value is not stored.
    T* setptr(T* value)
    {
        if (ptr && value) {
            delete ptr;
            ptr = nullptr;
            yb_errorgeneration(yb_err78);
        }
        ptr = value;
        return ptr;
    }

    yb_savewrappercommon* clear()
    {
        delete ptr;
        ptr = nullptr;
        return this;
    }

    // Hands the value over without deleting it.
    T* release()
    {
        T* p = ptr;
        ptr = nullptr;
        return p;
    }

    // Assignment into a variable: the other value, converted to this value's
    // type, is stored here; the other holder is cleared afterwards.
    void asg(yb_savewrappercommon* other)
    {
        ptr->asgtake(other->ptr);
        other->clear();
    }

    // Addition into a holder (loop counters): keeps whichever object holds
    // the sum; the other holder ends empty.
    void addto(yb_savewrappercommon* other)
    {
        T* r = ptr->addv(other->ptr);
        if (r == ptr) {
            other->clear();
        } else {
            delete ptr;
            ptr = other->release();
        }
    }

private:
    T* ptr;
};

typedef yb_savewrappercommon<yb_var> yb_holder;

#endif
