/*
 * Fixed-capacity byte buffer that overwrites its whole storage with explicit_bzero on wipe, on
 * move-assignment and on destruction.
 */
#include "SecretBytes.h"

#include <cstring>
#include <string.h>
#include <utility>

SecretBytes::SecretBytes(std::size_t capacity)
    : m_data(std::make_unique<std::uint8_t[]>(capacity))
    , m_capacity(capacity)
{
}

// The source is left with no storage and capacity 0, so its later wipe touches nothing.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::move(other.m_data))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        // The buffer being replaced is wiped before its storage is released.
        wipe();
        m_data = std::move(other.m_data);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    wipe();
}

bool SecretBytes::append(std::string_view bytes)
{
    // m_size never exceeds m_capacity, so this subtraction cannot wrap.
    if (bytes.size() > m_capacity - m_size)
        return false;
    if (!bytes.empty())
        std::memcpy(m_data.get() + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
    return true;
}

void SecretBytes::wipe()
{
    // The whole capacity is cleared, not just the used bytes.
    if (m_data)
        explicit_bzero(m_data.get(), m_capacity);
    m_size = 0;
}
