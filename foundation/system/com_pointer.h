#pragma once
// Releases a COM interface when the scope ends: the one owner of the
// interfaces the program asks of the system (shell links, shell folders,
// icon extractors).

template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() { Reset(); }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }
    void** Out() {
        Reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    // Takes over a reference the caller holds.
    void Adopt(Interface* pointer) {
        Reset();
        pointer_ = pointer;
    }
    // Hands the reference to the caller.
    Interface* Detach() {
        Interface* pointer = pointer_;
        pointer_ = nullptr;
        return pointer;
    }
    void Reset() {
        if (pointer_) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    Interface* pointer_ = nullptr;
};
