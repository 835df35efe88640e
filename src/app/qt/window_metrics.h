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

// The width the user list needs to show an entry of the longest form whole
// (a name of 15 characters and an icon tag of 7), with its scroll bar beside
// it.
int UserListWidth(const QListWidget& list);

} // namespace robotenv
