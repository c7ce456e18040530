// The check that a program's description replaces what it names, for every
// program. Its callbacks: after the program is made current, each row's
// function is what its name finds, and it is not what the name finds
// without the program's rows (the core's or the services' function of that
// name), so a row that names the core's own replaces nothing and fails.
// With recorder/edition.h included first, its slots too, from the one list of
// entries (KORVO_EDITION_ENTRIES): each slot the description fills is what
// the entry runs, and is neither the core's own version nor the entry.
#pragma once

#include "panels.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <vector>

namespace entrycheck {

inline int placeholderCtrl(int, int, int, void *, int, int) { return 0; }
inline int placeholderPanel(int, int, void *, int, int) { return 0; }
inline void placeholderMenu(int, int, void *, int) {}

// `without` makes the program current without its callback rows, `with`
// makes it current as it is.
inline void ExpectCallbacksReplaced(std::span<const NamedCallback> rows, const std::function<void()> &without,
                                    const std::function<void()> &with)
{
    // A name that nothing else registers keeps the placeholder, so that a
    // row left from an earlier program made current counts for nothing.
    for (const NamedCallback &row : rows) {
        RegisterCallback(row.name, placeholderCtrl);
        RegisterCallback(row.name, placeholderPanel);
        RegisterCallback(row.name, placeholderMenu);
    }
    without();
    struct Found {
        CtrlCallbackPtr ctrl;
        PanelCallbackPtr panel;
        MenuCallbackPtr menu;
    };
    std::vector<Found> others;
    for (const NamedCallback &row : rows)
        others.push_back({FindCtrlCallback(row.name), FindPanelCallback(row.name), FindMenuCallback(row.name)});
    with();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const NamedCallback &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.ctrl || row.panel || row.menu) << "a row without a function";
        if (row.ctrl) {
            EXPECT_EQ(FindCtrlCallback(row.name), row.ctrl);
            EXPECT_NE(row.ctrl, others[i].ctrl) << "the row names the function the name runs anyway";
        }
        if (row.panel) {
            EXPECT_EQ(FindPanelCallback(row.name), row.panel);
            EXPECT_NE(row.panel, others[i].panel) << "the row names the function the name runs anyway";
        }
        if (row.menu) {
            EXPECT_EQ(FindMenuCallback(row.name), row.menu);
            EXPECT_NE(row.menu, others[i].menu) << "the row names the function the name runs anyway";
        }
    }
}

#ifdef KORVO_EDITION_ENTRIES
// `e` is the current description; returns how many slots it fills.
inline int ExpectEverySlotReplaced(const Edition &e)
{
    int filled = 0;
#define KORVO_CHECK_SLOT(slot, entry, ...)                                                   \
    if (const auto own = e.functions.slot.fn) {                                              \
        SCOPED_TRACE(#slot " (the entry " #entry ")");                                       \
        ++filled;                                                                            \
        EXPECT_EQ(EditionOr<&EditionFunctions::slot>(), own);                                \
        EXPECT_NE(own, CoreVersion<&EditionFunctions::slot>::fn) << "the slot holds core::" #entry; \
        EXPECT_NE(own, &::entry) << "the slot holds the entry itself";                       \
    }
    KORVO_EDITION_ENTRIES(KORVO_CHECK_SLOT)
#undef KORVO_CHECK_SLOT
    return filled;
}

// The number of entries a program can replace.
#define KORVO_COUNT_ENTRY(slot, entry, ...) +1
inline constexpr int EntryCount = 0 KORVO_EDITION_ENTRIES(KORVO_COUNT_ENTRY);
#undef KORVO_COUNT_ENTRY

// Both checks for a recorder program.
inline void ExpectDescriptionReplaces(const Edition &e)
{
    static Edition withoutRows;
    withoutRows = e;
    withoutRows.functions.callbacks = {};
    ExpectCallbacksReplaced(e.functions.callbacks, [] { UseEdition(withoutRows); }, [&e] { UseEdition(e); });
    ExpectEverySlotReplaced(e);
}
#endif

} // namespace entrycheck
