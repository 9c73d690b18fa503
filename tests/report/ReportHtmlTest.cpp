// The report's HTML page: a table of small reports, each page checked for
// its escaped texts, a row for every figure and the plots.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

#include "report/ReportFiles.h"
#include "report/ReportPlots.h"

namespace brevanto::test {
namespace {

using report::Channel;
using report::Grade;

// Counts matches that do not overlap, since each search resumes one whole `part` past the last
// match: "aa" is found once in "aaa". `part` must not be empty.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Each case renders one report and checks which texts the page holds and lacks, then counts key
// cells, warnings and embedded plots against the report it was made from.
TEST(ReportHtml, EachPageEscapesItsTextsAndShowsEveryFigure) {
  struct Case {
    std::string Name;
    report::Report Report;
    report::ReportContext Context;
    std::vector<std::string> Shown;   // as they must appear in the page
    std::vector<std::string> Absent;  // never in the page
  };
  report::Report whole;
  // The glitch figure has no unit and Grade::None, so its unit and grade cells must come out
  // empty.
  whole.Figures = {{"thd_db", "THD at 1 kHz, -3 dBFS", Channel::Left, -96.25, "dB", Grade::VeryGood},
                   {"thd_db", "THD at 1 kHz, -3 dBFS", Channel::Right, -0.000123456789, "dB", Grade::Poor},
                   {"noise", "Noise <A-weighted>", Channel::Left, -101.5, "dBFS(A)", Grade::Excellent},
                   {"glitches", "Glitches", Channel::Left, 3, "", Grade::None}};
  // Markup and an ampersand in a warning must reach the page escaped, never as a live tag.
  whole.Warnings = {{report::WarningKind::Clipping, Channel::Left, "Input clips: <script>alert(1)</script> & more"}};
  report::Report refused;
  // Quotes and angle brackets in the refusal must be escaped too, as "&quot;&lt;Card&gt;&quot;".
  refused.Refusal = "Nothing comes back from \"<Card>\"";
  refused.Warnings = {{report::WarningKind::NothingBack, Channel::Right, "Right & left?"}};

  const Case cases[] = {
      {"Whole",
       whole,
       {"Card \"A\" <b>&</b>", "Mic > line", "2026-12-15 14:30", {}, "", {}, 80},
       {"<td>Card &quot;A&quot; &lt;b&gt;&amp;&lt;/b&gt;</td>", "<td>Mic &gt; line</td>", "<td>2026-12-15 14:30</td>",
        "<tr><th>Volume</th><td>80 %</td></tr>", "<td>Brevanto " BREVANTO_VERSION "</td>",
        "<p class=\"warning\">Input clips: &lt;script&gt;alert(1)&lt;/script&gt; &amp; more</p>",
        "<tr><td>THD at 1 kHz, -3 dBFS</td><td>left</td><td class=\"n\">-96.25</td><td>dB</td><td>very "
        "good</td><td class=\"key\"><code>thd_db_left</code></td></tr>",
        // Each unit read to its own precision, never as "-0.000123457".
        "<td>right</td><td class=\"n\">0.00</td><td>dB</td><td>poor</td><td class=\"key\"><code>thd_db_right</code>",
        "<tr><td>Noise &lt;A-weighted&gt;</td><td>left</td><td class=\"n\">-101.50</td><td>dBFS(A)</td>",
        "<td class=\"n\">3</td><td></td><td></td><td class=\"key\"><code>glitches_left</code>", "<h2>Plots</h2>",
        // On paper: the head row on every sheet, no keys, two plots a row
        // drawn at twice their size.
        "<thead><tr><th>Figure</th>", "@media print{", ".key{display:none}", "<div class=\"plots\">",
        "width=\"560\" height=\"320\" src=\"data:image/png;base64,"},
       {"<script>", "<b>", "Noise <A", "Mic > line"}},
      {"Refused",
       refused,
       {"Out", "In", ""},
       {"<p class=\"warning\">Nothing comes back from &quot;&lt;Card&gt;&quot;</p>",
        "<p class=\"warning\">Right &amp; left?</p>"},
       {"<h2>Figures</h2>", "<h2>Plots</h2>", "<img", "<Card>", "<th>Volume</th>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string page = report::ReportHtml(c.Report, c.Context);
    // With a start position of 0, rfind can only match at the very beginning, so this is a test of
    // the page's prefix.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
    for (const std::string& shown : c.Shown) EXPECT_NE(page.find(shown), std::string::npos) << shown;
    for (const std::string& absent : c.Absent) EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    // A refused page has no figures table, so it has no key cells; otherwise there is one per
    // figure, four for "Whole".
    EXPECT_EQ(Count(page, "<td class=\"key\"><code>"), c.Report.Refusal ? 0 : c.Report.Figures.size());
    // The refusal is printed as one more warning paragraph: "Refused" has one warning plus its
    // refusal, two in all.
    EXPECT_EQ(Count(page, "<p class=\"warning\">"), c.Report.Warnings.size() + (c.Report.Refusal ? 1 : 0));
    EXPECT_EQ(Count(page, "src=\"data:image/png;base64,"), c.Report.Refusal ? 0u : report::ReportPlots().size());
    if (c.Report.Refusal) continue;
    // Seven is the length of "base64,". Only the first plot's data is read, up to its closing
    // quote.
    const size_t start = page.find("base64,") + 7;
    const QImage plot = QImage::fromData(
        QByteArray::fromBase64(QByteArray::fromStdString(page.substr(start, page.find('"', start) - start))), "PNG");
    // The PNG is drawn at twice the plot size, so it stays sharp when printed at its declared
    // size.
    EXPECT_EQ(plot.size(), QSize(2 * report::PlotWidth, 2 * report::PlotHeight));
  }
}

}  // namespace
}  // namespace brevanto::test
