#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

/// A byte buffer for secrets: fixed capacity, never reallocated, and wiped
/// (explicit_bzero) when cleared or destroyed.
class SecretBytes
{
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t capacity);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    /// Appends bytes; returns false (and appends nothing) past the capacity.
    bool append(std::string_view bytes);
    /// Wipes the contents; the capacity stays.
    void wipe();

    const std::uint8_t* data() const { return m_data.get(); }
    std::uint8_t* data() { return m_data.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    std::span<const std::uint8_t> bytes() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};
