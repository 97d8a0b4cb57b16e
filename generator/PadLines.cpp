#include "PadLines.h"

#include "SecretBytes.h"

#include <charconv>

namespace {

// The sink receives at most this many bytes in one call.
constexpr std::size_t kChunk = 64 * 1024;

// Collects output in a wiped buffer and hands it on in chunks.
class ChunkWriter
{
public:
    explicit ChunkWriter(const PadSink& sink)
        : m_buffer(kChunk)
        , m_sink(sink)
    {
    }

    void put(char c)
    {
        // Flushing before the append keeps append within capacity, so its result can be ignored.
        if (m_buffer.size() == m_buffer.capacity())
            flush();
        m_buffer.append(std::string_view(&c, 1));
    }

    void put(std::string_view text)
    {
        for (const char c : text)
            put(c);
    }

    void flush()
    {
        if (m_buffer.empty())
            return;
        m_sink({reinterpret_cast<const char*>(m_buffer.data()), m_buffer.size()});
        // If the sink throws, this wipe is skipped, but the SecretBytes destructor still wipes the
        // buffer.
        m_buffer.wipe();
    }

private:
    SecretBytes m_buffer;
    // Held by reference: the sink must outlive the writer, as it does inside writePadLines.
    const PadSink& m_sink;
};

} // namespace

void writePadLines(const PadLayout& layout, PadDigitStream& digits, const PadSink& sink)
{
    ChunkWriter out(sink);
    for (int line = 1; line <= layout.lineCount; ++line) {
        // Sixteen characters hold any int in decimal.
        char number[16];
        const auto end = std::to_chars(number, number + sizeof number, line).ptr;
        out.put(std::string_view(number, static_cast<std::size_t>(end - number)));
        out.put(") ");
        for (int i = 0; i < layout.digits; ++i) {
            // A blank goes before each group but the first: digits 12 with groupSize 5 give groups
            // of 5, 5 and 2.
            if (i > 0 && i % layout.groupSize == 0)
                out.put(' ');
            out.put(digits.nextDigit());
        }
        out.put("\r\n");
    }
    // Sends the last partial chunk; a sink that threw earlier stops the function before this.
    out.flush();
}
