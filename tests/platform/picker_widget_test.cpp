// The press-and-drag handling the colour field and the hue bar share.
#include "platform/widgets/picker_widget.h"

#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/widgets/color_field.h"
#include "platform/widgets/hue_bar.h"
#include "tests/support/test_app.h"

namespace {

void Move(QWidget* w, QPoint at, Qt::MouseButtons held) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton,
                     held, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

struct Picker {
    const char* name;
    std::unique_ptr<QWidget> widget;
    std::function<int()> value;  // what a pick changes
    int max;                     // its value at the right edge
    int changes = 0;
};

std::vector<Picker> MakePickers() {
    std::vector<Picker> pickers;
    auto field = std::make_unique<plat::ColorField>();
    field->resize(256, 128);
    plat::ColorField* f = field.get();
    pickers.push_back({"colour field", std::move(field), [f] { return f->Saturation(); }, 255});
    auto bar = std::make_unique<plat::HueBar>();
    bar->resize(256, 20);  // horizontal: the hue runs across like the field's saturation
    plat::HueBar* b = bar.get();
    pickers.push_back({"hue bar", std::move(bar), [b] { return b->Hue(); }, 359});
    for (auto& p : pickers)
        p.widget->show();
    return pickers;
}

TEST(PickerWidget, PressPicksAndADragKeepsPickingUpToTheEdge) {
    TestApp();
    auto pickers = MakePickers();
    auto& field = static_cast<plat::ColorField&>(*pickers[0].widget);
    auto& bar = static_cast<plat::HueBar&>(*pickers[1].widget);
    field.OnColorChanged = [&](const QColor&) { ++pickers[0].changes; };
    bar.OnHueChanged = [&](int) { ++pickers[1].changes; };
    for (auto& p : pickers) {
        QWidget* w = p.widget.get();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(0, 5));
        EXPECT_EQ(p.value(), 0) << p.name;
        Move(w, QPoint(128, 5), Qt::LeftButton);
        const int middle = p.value();
        EXPECT_GT(middle, 100) << p.name;
        EXPECT_LT(middle, 200) << p.name;
        // Dragged past the right edge: the end of the range, not beyond it.
        Move(w, QPoint(900, 5), Qt::LeftButton);
        const int end = p.value();
        EXPECT_EQ(end, p.max) << p.name;
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(900, 5));
        // Moving with no button held, or pressing another button, picks nothing.
        const int changes = p.changes;
        Move(w, QPoint(10, 5), Qt::NoButton);
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(10, 5));
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(10, 5));
        EXPECT_EQ(p.value(), end) << p.name;
        EXPECT_EQ(p.changes, changes) << p.name;
    }
}

// The pictures follow the widget's size and enabled state.
TEST(PickerWidget, PictureIsRebuiltForANewSizeAndWhenDisabled) {
    TestApp();
    auto pickers = MakePickers();
    for (auto& p : pickers) {
        QWidget* w = p.widget.get();
        const QPoint probe(200, 2);
        const QRgb enabled = w->grab().toImage().pixel(probe);
        w->setEnabled(false);
        const QRgb disabled = w->grab().toImage().pixel(probe);
        EXPECT_LT(qGray(disabled), qGray(enabled)) << p.name;
        w->setEnabled(true);
        w->resize(300, w->height());
        EXPECT_EQ(w->grab().size(), QSize(300, w->height())) << p.name;
        // Red at the new right end in both (full saturation of hue 0; hue near 360).
        const QRgb right = w->grab().toImage().pixel(QPoint(290, w->height() / 2));
        EXPECT_GT(qRed(right), 100) << p.name;
        EXPECT_LT(qGreen(right), 50) << p.name;
    }
}

}  // namespace
