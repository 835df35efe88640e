// How wide the window's controls must be for their texts, in the fonts the
// platform gives them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

namespace robotenv {

// The layout's unit of width: the average character width of the window's
// font, or more where the check box's caption or the widest command label
// would not fit in the sixteen units, less five pixels, that each has.
int LayoutUnit(const QCheckBox& check, const QComboBox& commands);

// The width the user list needs to show an entry of the longest form whole,
// with its scroll bar beside it.
int UserListWidth(const QListWidget& list);

// A user-list entry of the longest form: a name of the longest a user may
// have and an icon tag of the longest, in letters and digits of every width.
QString LongestUserEntry();

} // namespace robotenv
