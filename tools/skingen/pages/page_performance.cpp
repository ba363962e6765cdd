// Performance page: report rate, double-click time and pointer speed, each in its card.
#include "tools/skingen/pages/common.h"
#include "tools/skingen/pages/pages.h"

namespace skingen {

// Lays out three cards, each with a caption and a track bar. The report rate bar has four fixed
// stops with a segment under each, while the other two bars stand between a slow and a fast label
// that use the same text rows, 98 and 99. The bar at 0 and the checked first segment show the same
// choice and must be changed together.
Page PerformancePage() {
    const QRect rate(16, 52, 680, 112), click(16, 176, 680, 104), speed(16, 292, 680, 116);
    Page p = DevicePage("K8/skin_performance.ini", 87, [=](QPainter& g) {
        DrawCard(g, rate);
        DrawCard(g, click);
        DrawCard(g, speed);
    });

    AddLabel(p, "Report Rate Caption", QRect(32, 60, 320, 28), 250, 12, pal::White);
    p.Add("Report Rate TrackBar", QRect(64, 92, 584, 22), Look::Track).TrackAt(0);
    // One caption under each of the four thumb stops (thumb 16 wide).
    const char* rates[4] = {"Report Rate 125 Caption", "Report Rate 250 Caption",
                            "Report Rate 500 Caption", "Report Rate 1000 Caption"};
    // Matched to the names above by index. The shown rates differ from the numbers in the control
    // names: Report Rate 125 Caption shows 1000.
    const char* texts[4] = {"1000", "2000", "4000", "8000"};
    for (int k = 0; k < 4; ++k) {
        // The thumb's centre travels from 72 to 640, half a thumb inside each end of the bar.
        // Multiplying before dividing keeps the last stop exact: the centres are 72, 261, 450 and
        // 640, whereas 568 / 3 rounded first would put the last at 639.
        int centre = 64 + 8 + k * (584 - 16) / 3;
        auto& c = p.Add(rates[k], QRect(centre - 44, 122, 88, 30), Look::Segment)
                      .Literal(texts[k], 11, pal::Text, 0);
        if (k == 0)
            c.Checked();
    }

    AddLabel(p, "Double Click Caption", QRect(32, 184, 320, 28), 243, 12, pal::White);
    AddLabel(p, "Click Slow Caption", QRect(32, 226, 100, 28), 98, 10, pal::Text, 0);
    p.Add("Click TrackBar", QRect(140, 229, 432, 22), Look::Track).TrackAt(0.6);
    AddLabel(p, "Click Fast Caption", QRect(580, 226, 100, 28), 99, 10, pal::Text, 0);

    AddLabel(p, "Cursor Speed Caption", QRect(32, 300, 320, 28), 244, 12, pal::White);
    AddLabel(p, "Cursor Speed Slow Caption", QRect(32, 334, 100, 28), 98, 10, pal::Text, 0);
    p.Add("Cursor Speed TrackBar", QRect(140, 337, 432, 22), Look::Track).TrackAt(0.5);
    AddLabel(p, "Cursor Speed Fast Caption", QRect(580, 334, 100, 28), 99, 10, pal::Text, 0);
    p.Add("Cursor Acceleration", QRect(32, 370, 400, 30), Look::Switch)
        .Text(245, 11, pal::Text, -1)
        .Checked();
    return p;
}

}  // namespace skingen
