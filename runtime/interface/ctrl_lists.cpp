// The items of rings and list boxes.
#include "controls.h"

#include "interface.h"
#include "ui_internal.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <cstdarg>
#include <cstring>

using namespace korvo_ui;

namespace {
// Runs fn(Ctrl &) on a ring or list box under the model lock and returns its
// result, or the error for a control that is missing or of another kind.
template <typename Fn>
int withList(int panel, int control, Fn &&fn)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return missingCtrl(panel);
    if (c->kind != Kind::Ring && c->kind != Kind::List)
        return UIE_WRONG_CONTROL_TYPE;
    return fn(*c);
}

// The same for one item: fn(Ctrl &, const Item &), or UIE_INDEX_OUT_OF_RANGE
// for an index that has no item.
template <typename Fn>
int withListItem(int panel, int control, int index, Fn &&fn)
{
    // The index is checked and used under one lock, so the item cannot vanish in between.
    return withList(panel, control, [&](Ctrl &c) -> int {
        if (index < 0 || index >= static_cast<int>(c.items.size()))
            return UIE_INDEX_OUT_OF_RANGE;
        return fn(c, c.items[static_cast<size_t>(index)]);
    });
}
} // namespace

// Adds an item to the model and keeps the same item selected. The widget is then changed in place
// when that is possible, or rebuilt later by applyItems. An index below 0 or past the end appends.
int InsertListItem(int panel, int control, int index, const char *label, ...)
{
    va_list ap;
    va_start(ap, label);
    int rc = withList(panel, control, [&](Ctrl &c) -> int {
        Item it;
        it.label = label ? label : "";
        // Only here is the data type known, and with it how the extra argument has to be read.
        readArg(c.type, ap, it);
        int n = static_cast<int>(c.items.size());
        if (index < 0 || index > n)
            index = n;
        c.items.insert(c.items.begin() + index, it);
        // A list without a selection gets item 0. Otherwise an item put at or before the selected
        // one moves it down: with index 1 selected, an insert at 0 makes it 2.
        if (c.index < 0)
            c.index = 0;
        else if (index <= c.index)
            ++c.index;
        takeItemValue(c);
        // In-place editing needs the interface thread and a widget whose rows match the model.
        // While a rebuild is pending they may differ, so a row number could hit the wrong place;
        // the rebuild brings this item along.
        if (OnInterfaceThread() && c.w && !c.itemsPosted) {
            // Inserting can shift the current row, which would otherwise arrive in userChoseItem
            // as the user's choice.
            QSignalBlocker block(c.w);
            if (auto *lw = qobject_cast<QListWidget *>(c.w.data())) {
                lw->insertItem(index, makeListItem(it.label));
                lw->setCurrentRow(c.index);
            } else if (auto *cb = qobject_cast<QComboBox *>(c.w.data())) {
                cb->insertItem(index, fromCp1252(it.label));
                cb->setCurrentIndex(c.index);
            }
        } else {
            postItems(panel, c);
        }
        return 0;
    });
    va_end(ap);
    return rc;
}

// Removes count items from index on. A negative count, or one reaching past the end, removes all
// items from index to the end.
int DeleteListItem(int panel, int control, int index, int count)
{
    return withList(panel, control, [&](Ctrl &c) -> int {
        int n = static_cast<int>(c.items.size());
        if (index < 0 || index >= n)
            return UIE_INDEX_OUT_OF_RANGE;
        if (count < 0 || index + count > n)
            count = n - index;
        c.items.erase(c.items.begin() + index, c.items.begin() + index + count);
        n -= count;
        // Of five items, two are deleted at index 1. Selection 4 moves to 2. Selection 2 was
        // deleted, so the item now at 1 is taken. Selection 0 stays. When nothing is left the
        // index is -1.
        if (c.index >= index + count)
            c.index -= count;
        else if (c.index >= index)
            c.index = n == 0 ? -1 : std::min(index, n - 1);
        // With an empty list this changes nothing, so the control keeps the value of the last
        // selected item.
        takeItemValue(c);
        if (OnInterfaceThread() && c.w && !c.itemsPosted) {
            QSignalBlocker block(c.w);
            if (auto *lw = qobject_cast<QListWidget *>(c.w.data())) {
                for (int i = 0; i < count; ++i)
                    delete lw->takeItem(index);
                lw->setCurrentRow(c.index);
            } else if (auto *cb = qobject_cast<QComboBox *>(c.w.data())) {
                for (int i = 0; i < count; ++i)
                    cb->removeItem(index);
                cb->setCurrentIndex(c.index);
            }
        } else {
            postItems(panel, c);
        }
        return 0;
    });
}

// Empties the model and leaves the widget to applyItems. Items inserted while that is pending are
// shown by the same rebuild. The control's value is not reset.
int ClearListCtrl(int panel, int control)
{
    return withList(panel, control, [panel](Ctrl &c) -> int {
        c.items.clear();
        c.index = -1;
        postItems(panel, c);
        return 0;
    });
}

int GetNumListItems(int panel, int control, int *count)
{
    return withList(panel, control, [count](Ctrl &c) -> int {
        if (count)
            *count = static_cast<int>(c.items.size());
        return 0;
    });
}

int GetCtrlIndex(int panel, int control, int *index)
{
    return withList(panel, control, [index](Ctrl &c) -> int {
        if (index)
            *index = c.items.empty() ? -1 : c.index;
        return 0;
    });
}

// Selects an existing item and takes over its value. An index without an item, -1 included, is an
// error and leaves the selection as it was.
int SetCtrlIndex(int panel, int control, int index)
{
    int rc = withListItem(panel, control, index, [index](Ctrl &c, const Item &) -> int {
        c.index = index;
        takeItemValue(c);
        return 0;
    });
    // By now withListItem has released the lock that applyValue needs.
    if (rc == 0)
        onInterface([panel, control] { applyValue(panel, control); });
    return rc;
}

// Copies the label as it was stored, colour markers included, though a list box shows the text
// without them. The buffer needs the length from GetLabelLengthFromIndex plus one byte.
int GetLabelFromIndex(int panel, int control, int index, char *label)
{
    return withListItem(panel, control, index, [label](Ctrl &, const Item &it) -> int {
        if (label)
            std::memcpy(label, it.label.c_str(), it.label.size() + 1);
        return 0;
    });
}

int GetLabelLengthFromIndex(int panel, int control, int index, int *length)
{
    return withListItem(panel, control, index, [length](Ctrl &, const Item &it) -> int {
        if (length)
            *length = static_cast<int>(it.label.size());
        return 0;
    });
}

int GetValueFromIndex(int panel, int control, int index, void *value)
{
    return withListItem(panel, control, index, [value](Ctrl &c, const Item &it) -> int {
        if (value)
            writeValue(c.type, it.i, it.d, it.s, value);
        return 0;
    });
}

// Searches from the top, so of several items with the same value the first is reported. Without a
// match index becomes -1 and the result is UIE_INVALID_VALUE.
int GetIndexFromValue(int panel, int control, int *index, ...)
{
    va_list ap;
    va_start(ap, index);
    int rc = withList(panel, control, [&](Ctrl &c) -> int {
        Item v;
        readArg(c.type, ap, v);
        for (size_t i = 0; i < c.items.size(); ++i) {
            if (sameValue(c.type, c.items[i], v)) {
                if (index)
                    *index = static_cast<int>(i);
                return 0;
            }
        }
        if (index)
            *index = -1;
        return UIE_INVALID_VALUE;
    });
    va_end(ap);
    return rc;
}
