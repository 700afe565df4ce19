// Owner of a C stream: closes it when it goes out of scope.
#pragma once

#include <cstdio>
#include <utility>

namespace vok {

class STDfile {
public:
    explicit STDfile(std::FILE* file = nullptr) noexcept : file(file) {}
    ~STDfile() { close(); }

    STDfile(STDfile&& other) noexcept : file(std::exchange(other.file, nullptr)) {}
    STDfile& operator=(STDfile&& other) noexcept {
        if (this != &other) {
            close();
            file = std::exchange(other.file, nullptr);
        }
        return *this;
    }
    STDfile(const STDfile&) = delete;
    STDfile& operator=(const STDfile&) = delete;

    std::FILE* get() const noexcept { return file; }
    explicit operator bool() const noexcept { return file != nullptr; }

    // Closes now; the result is fclose's (EOF when the final flush failed), 0 when there
    // was nothing to close.
    int close() noexcept { return file ? std::fclose(std::exchange(file, nullptr)) : 0; }

private:
    std::FILE* file;
};

}  // namespace vok
