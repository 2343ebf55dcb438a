#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace document {

// A shared, immutable record. Copies share one value; make_writable gives write access and copies
// the value first when another holder still refers to it, so values that older documents (undo
// snapshots) hold never change. Reference counts are atomic, so holders may live on any thread.
template <class T>
class Shared {
  public:
    Shared() : ptr_(std::make_shared<T>()) {}
    Shared(T value) : ptr_(std::make_shared<T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)

    // One default value for every holder that starts with it: records made in bulk with default
    // settings allocate nothing for them, and a change copies it first like any shared value.
    static Shared shared_default() {
        static const Shared value;
        return value;
    }

    const T& get() const { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    const T* operator->() const { return ptr_.get(); }

    // Write access along an edit's path: held once, the value is changed in place; shared, this
    // holder first gets its own copy (a list copy copies the references, not the elements).
    T& make_writable() {
        if (ptr_.use_count() != 1)
            ptr_ = std::make_shared<T>(std::as_const(*ptr_));
        return *ptr_;
    }
    T& make_mut() { return make_writable(); }
    // A new holder of a copy of the value, for a change that must leave this one as it is: the
    // value is copied once, straight into its new place.
    Shared copied() const { return Shared(Adopt{}, std::make_shared<T>(std::as_const(*ptr_))); }

    // True when both holders refer to one value.
    bool shares_with(const Shared& other) const { return ptr_ == other.ptr_; }
    long use_count() const { return ptr_.use_count(); }
    std::shared_ptr<const T> ptr() const { return ptr_; }

    // Values that share one record are equal without looking inside.
    friend bool operator==(const Shared& a, const Shared& b) {
        return a.ptr_ == b.ptr_ || *a.ptr_ == *b.ptr_;
    }

  private:
    struct Adopt {};
    Shared(Adopt, std::shared_ptr<T> ptr) : ptr_(std::move(ptr)) {}

    // Held as non-const so that make_writable may change a value held once; only const access leaves.
    std::shared_ptr<T> ptr_;
};

// A shared list of shared records: copying it on change copies the references only.
template <class T>
using SharedList = Shared<std::vector<Shared<T>>>;

// Wraps each record and the list.
template <class T>
SharedList<T> make_shared_list(std::vector<T> records) {
    std::vector<Shared<T>> list;
    list.reserve(records.size());
    for (T& r : records)
        list.emplace_back(std::move(r));
    return SharedList<T>(std::move(list));
}

}  // namespace document
