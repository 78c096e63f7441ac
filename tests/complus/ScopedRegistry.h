#pragma once
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// Points CARDITEM_REGISTRY at a registration file for its lifetime and puts the variable back
// afterwards: by default a file in a fresh temporary folder, which it removes again.
class ScopedRegistry {
public:
    ScopedRegistry() : owned_(true) {
        std::string pattern = (std::filesystem::temp_directory_path() / "complus-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
        file_ = folder_ / "registry.json";
        Point();
    }
    // An existing registration file, left as it is.
    explicit ScopedRegistry(std::filesystem::path file)
        : folder_(file.parent_path()), file_(std::move(file)), owned_(false) {
        Point();
    }
    ~ScopedRegistry() {
        if (previous_)
            ::setenv("CARDITEM_REGISTRY", previous_->c_str(), 1);
        else
            ::unsetenv("CARDITEM_REGISTRY");
        std::error_code ignored;
        if (owned_) std::filesystem::remove_all(folder_, ignored);
    }
    ScopedRegistry(const ScopedRegistry&) = delete;
    ScopedRegistry& operator=(const ScopedRegistry&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& File() const { return file_; }

private:
    void Point() {
        if (const char* previous = std::getenv("CARDITEM_REGISTRY")) previous_ = previous;
        ::setenv("CARDITEM_REGISTRY", file_.c_str(), 1);
    }

    std::filesystem::path folder_, file_;
    bool owned_;
    std::optional<std::string> previous_;
};
