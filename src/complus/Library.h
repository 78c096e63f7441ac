#pragma once
#include <string>

namespace complus {

// A shared library loaded with dlopen (RTLD_NOW | RTLD_LOCAL) and closed when destroyed. Loading
// does not raise: check Loaded() and report Error(). Any thread.
class Library {
public:
    explicit Library(std::string path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }
    // What dlopen said when the library did not load.
    const std::string& Error() const { return error_; }

    // The function that this library itself exports under `name`, or null. A symbol that only one
    // of its dependencies defines does not count.
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(OwnSymbol(name));
    }

private:
    void* OwnSymbol(const char* name) const;

    std::string path_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace complus
