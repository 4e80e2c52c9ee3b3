/*
 * Puts the report together as a single HTML string, from a list of sources and a list of figures
 * with their SVG, extra markup and optional step data. pageHtml writes the head with the style,
 * the table of sources, then the figures in the order given. A figure with steps is tied to its
 * data by an id made from the figure's own, and the step script, added once at the end, finds both
 * through it. The script starts at the last step and keeps the step number within the list.
 */
#include "cli/reports/report_page.h"

namespace cli::report {

namespace {

// The class names are shared: pageHtml writes sources, partial and png, while stepper and moves
// are what the step script looks for inside a figure. A renamed class has to change in each of
// these places.
const char* const kStyle = R"(body{font-family:"Liberation Sans",Arial,Helvetica,sans-serif;
margin:24px auto;max-width:1060px;padding:0 16px;color:#111;line-height:1.4}
h1{font-size:1.6em;margin-bottom:0.2em}h2{font-size:1.2em;margin:1.6em 0 0.4em}
figure{margin:0 0 2em 0;border-top:1px solid #ccc;padding-top:0.6em}
figure svg{max-width:100%;height:auto;display:block}
figcaption{font-size:0.95em;color:#222;max-width:960px;margin-top:0.4em}
.png{font-size:0.85em}
table.sources{border-collapse:collapse;font-size:0.9em}
table.sources td,table.sources th{padding:2px 10px;text-align:left;border-bottom:1px solid #eee}
.partial{color:#b00;font-weight:bold}
.stepper{margin:0.4em 0}.stepper input{width:360px;vertical-align:middle}
.moves{max-height:260px;overflow:auto;border:1px solid #ddd;font-size:0.85em}
.moves table{border-collapse:collapse;width:100%}
.moves td,.moves th{padding:1px 8px;text-align:left;white-space:nowrap}
.moves th{position:sticky;top:0;background:#f4f4f4}
.moves tr.now{background:#ffe9a8}
)";

// Steps through a game: moves the pieces to each step's places, marks the figure that
// moved, tells the step and highlights its line of the list. Nothing is fetched.
const char* const kStepScript = R"(
(function () {
  document.querySelectorAll("figure[data-steps]").forEach(function (figure) {
    var steps = JSON.parse(document.getElementById(figure.getAttribute("data-steps")).textContent);
    var pieces = figure.querySelectorAll("svg .piece");
    var ring = figure.querySelector("svg .mover");
    var lines = figure.querySelectorAll("svg .info");
    var slider = figure.querySelector(".stepper input");
    var at = figure.querySelector(".stepper .at");
    var rows = figure.querySelectorAll(".moves tr[data-step]");
    var now = steps.length - 1;
    function show(i) {
      now = Math.max(0, Math.min(steps.length - 1, i));
      var s = steps[now];
      for (var k = 0; k < pieces.length; ++k) {
        pieces[k].setAttribute("cx", s.xy[2 * k]);
        pieces[k].setAttribute("cy", s.xy[2 * k + 1]);
      }
      if (s.m >= 0) {
        ring.setAttribute("cx", s.xy[2 * s.m]);
        ring.setAttribute("cy", s.xy[2 * s.m + 1]);
        ring.setAttribute("opacity", "1");
      } else {
        ring.setAttribute("opacity", "0");
      }
      for (var t = 0; t < lines.length; ++t) lines[t].textContent = s.t[t];
      slider.value = now;
      at.textContent = "step " + now + " of " + (steps.length - 1);
      rows.forEach(function (r) { r.classList.toggle("now", +r.getAttribute("data-step") === now); });
      var row = rows[now - 1];
      if (row) row.parentNode.parentNode.parentNode.scrollTop = row.offsetTop - 60;
    }
    figure.querySelectorAll(".stepper button").forEach(function (b) {
      b.addEventListener("click", function () {
        var go = b.getAttribute("data-go");
        show(go === "first" ? 0 : go === "last" ? steps.length - 1 : go === "prev" ? now - 1 : now + 1);
      });
    });
    slider.addEventListener("input", function () { show(+slider.value); });
    figure.tabIndex = 0;
    figure.addEventListener("keydown", function (e) {
      if (e.key === "ArrowLeft") { show(now - 1); e.preventDefault(); }
      if (e.key === "ArrowRight") { show(now + 1); e.preventDefault(); }
    });
    rows.forEach(function (r) {
      r.addEventListener("click", function () { show(+r.getAttribute("data-step")); });
    });
    show(now);
    figure.setAttribute("data-stepping", "on");
  });
})();
)";

}  // namespace

// Paths, kinds, headings, captions and the command line pass through markupText. The figure's id
// and the item's html and steps are inserted as they are, so the caller must hand them over ready
// for their place in the page.
std::string pageHtml(const std::vector<PageItem>& items, const std::vector<PageSource>& sources,
                     const std::string& commandLine, bool pngs) {
    // The policy starts from 'none' and then allows what the page itself uses: inline style,
    // inline script, and images from beside the page or from data URLs. A new kind of content,
    // such as a linked font, would be blocked until it is named here.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src 'self' data:\">\n"
        "<title>tessarix-batch report</title>\n<style>" +
        std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>tessarix-batch report</h1>\n";
    page += "<p>Made by <code>" + markupText(commandLine) + "</code> from " +
            std::to_string(sources.size()) + (sources.size() == 1 ? " file" : " files") + ", " +
            std::to_string(items.size()) + (items.size() == 1 ? " figure" : " figures") +
            ". Every estimate comes with its 95 % interval.</p>\n";
    page += "<table class=\"sources\"><tr><th>file</th><th>what it holds</th></tr>\n";
    for (const PageSource& s : sources)
        page += "<tr><td><code>" + markupText(s.path) + "</code></td><td>" + markupText(s.kind) +
                (s.partial ? " <span class=\"partial\">PARTIAL</span>" : "") + "</td></tr>\n";
    page += "</table>\n";
    // A page without figures is still a full page, with its table of sources and this sentence.
    if (items.empty()) page += "<p>None of these files holds anything the report draws.</p>\n";
    bool stepping = false;
    for (const PageItem& item : items) {
        const Figure& f = item.figure;
        page += "<figure id=\"" + f.id + "\"";
        // The comma keeps both actions under the one condition. For an id "g1" the attribute is
        // "g1-steps", the same text that the data element below gets as its id; if they differ,
        // the script finds no steps.
        if (!item.steps.empty()) page += " data-steps=\"" + f.id + "-steps\"", stepping = true;
        page += ">\n<h2>" + markupText(f.heading) + "</h2>\n" + svgText(f) + item.html +
                "<figcaption>" + markupText(f.caption);
        // A relative link, so the images must stay in the page's folder.
        if (pngs) page += " <a class=\"png\" href=\"" + f.id + ".png\">PNG</a>";
        page += "</figcaption>\n";
        // With this type the browser does not run the element, and the script parses its text as a
        // list of steps. In a step, xy holds two coordinates for each piece in drawing order, m
        // the index of the piece that moved or a negative number for none, and t the info lines.
        if (!item.steps.empty())
            page += "<script type=\"application/json\" id=\"" + f.id + "-steps\">" + item.steps +
                    "</script>\n";
        page += "</figure>\n";
    }
    // The script runs as soon as it is read and looks up the figures at once, so it has to come
    // after them. One copy serves all figures, and a page without steps carries none.
    if (stepping) page += "<script>" + std::string(kStepScript) + "</script>\n";
    return page + "</body>\n</html>\n";
}

}  // namespace cli::report
