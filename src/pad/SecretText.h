#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <strings.h>

// A byte string for passwords and everything derived from them. It owns its one buffer, never leaves a copy
// behind when it grows, and wipes the buffer with explicit_bzero when it is cleared, moved from or destroyed.
class SecretText {
public:
    SecretText() = default;
    /// A copy of the bytes.
    explicit SecretText(std::string_view bytes) { append(bytes); }
    ~SecretText() { wipe(); }

    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept
        : m_data(std::move(other.m_data))
        , m_size(std::exchange(other.m_size, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    SecretText& operator=(SecretText&& other) noexcept
    {
        if (this != &other) {
            wipe();
            m_data = std::move(other.m_data);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }

    std::string_view view() const { return {m_data.get(), m_size}; }
    const char* data() const { return m_data.get(); }
    char* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    char& operator[](std::size_t i) { return m_data[i]; }
    char operator[](std::size_t i) const { return m_data[i]; }

    /// Makes room for capacity bytes in all, so that appending up to there never moves the bytes.
    void reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return;
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (m_size > 0)
            std::memcpy(grown.get(), m_data.get(), m_size);
        if (m_data)
            explicit_bzero(m_data.get(), m_capacity);
        m_data = std::move(grown);
        m_capacity = capacity;
    }
    void append(std::string_view bytes)
    {
        if (bytes.empty())
            return;
        if (m_size + bytes.size() > m_capacity)
            reserve(std::max(m_size + bytes.size(), 2 * m_capacity));
        std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
        m_size += bytes.size();
    }
    void push_back(char c) { append(std::string_view(&c, 1)); }

    /// Wipes the bytes and leaves the text empty; the buffer is kept for reuse.
    void clear()
    {
        if (m_data)
            explicit_bzero(m_data.get(), m_capacity);
        m_size = 0;
    }

private:
    void wipe()
    {
        clear();
        m_data.reset();
        m_capacity = 0;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
