#pragma once

#include <QString>
#include <string_view>

namespace tirsanel {

// Hands out the many short texts of a large read (titles, identities) from shared
// blocks: one allocation for a block instead of one per text, which is most of
// what building the entries of a large store costs.
//
// Every text holds a reference to its block through Qt's own reference count, the
// same one implicit sharing uses: a block lives while any text in it lives,
// whatever copies escape and in whichever order they are freed. A text that is
// changed detaches first as any shared string does, so it never writes into a
// neighbour. Long texts get an allocation of their own, so that one surviving
// short text never keeps much memory alive.
//
// One reader uses it at a time; the texts it hands out go to any thread.
class TextBlocks
{
public:
    TextBlocks() = default;
    ~TextBlocks();
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // A text of at most `maxUnits` code units written by `fill(char16_t* dst)`, which
    // returns the units it wrote. Empty when it wrote none.
    template <typename Fill> QString make(qsizetype maxUnits, Fill&& fill)
    {
        char16_t* dst = room(maxUnits);
        if (!dst) {
            QString alone(maxUnits, Qt::Uninitialized);
            alone.truncate(fill(reinterpret_cast<char16_t*>(alone.data())));
            return alone;
        }
        return handOut(dst, fill(dst));
    }

    // Plain ASCII bytes as a text; a null text for anything else, which the caller
    // converts in its own way.
    QString ascii(std::string_view bytes);

    // Texts longer than this get an allocation of their own.
    static constexpr qsizetype kLongText = 256;

private:
    // Room for `units` code units and the terminator, or nullptr for a long text.
    char16_t* room(qsizetype units);
    QString handOut(char16_t* start, qsizetype units);

    QArrayData* m_block = nullptr;
    char16_t* m_next = nullptr;
    char16_t* m_end = nullptr;
    qsizetype m_nextCapacity = 0;
};

} // namespace tirsanel
