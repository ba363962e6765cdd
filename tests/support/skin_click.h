#pragma once
// A click at the centre of a skin control, through the skin's own mouse entry: a press and
// a release, as the surface hands them over in an active window (offscreen windows never
// become active).
#include <gtest/gtest.h>

#include <QString>

#include "skin/skin.h"

namespace testsupport {

inline void ClickControl(TSkin* page, const QString& name) {
    TSkinButton* c = FindControl(page, name);
    ASSERT_NE(c, nullptr) << name.toStdString();
    const int x = (c->HitArea.left + c->HitArea.right) / 2;
    const int y = (c->HitArea.top + c->HitArea.bottom) / 2;
    HandleMouse(page, x, y, false, true);
    HandleMouse(page, x, y, true, true);
    HandleMouse(page, x, y, false, true);
}

}  // namespace testsupport
