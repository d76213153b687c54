#!/usr/bin/env python3
"""Draws Ferrulo's icons: the application icon (hicolor theme, scalable SVG plus PNGs 16-256) and the ribbon's
command icons (SVG plus PNGs 16, 24, 32, 48), all in one flat style with one palette, and renders the PNGs
with rsvg-convert (package librsvg2-bin).

The PNGs are committed, so a normal build needs neither this script nor the renderer. Run it again after
changing a drawing:  scripts/make-icons.py
"""
import os
import shutil
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
APP_ID = "com.kolvera.Ferrulo"
HICOLOR = os.path.join(ROOT, "res", "icons", "hicolor")
RIBBON = os.path.join(ROOT, "res", "icons", "ribbon")
APP_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
RIBBON_SIZES = [16, 24, 32, 48]

# One palette for every icon.
INK = "#23405f"       # outlines
PAPER = "#ffffff"
PAPER_BACK = "#d6e2ef"
LINE = "#8fa6bf"      # text lines on paper
BLUE = "#2f7fd8"
BLUE_LIGHT = "#a8d0f7"
BLUE_DARK = "#1d5fa8"
ORANGE = "#f29b2a"
RED = "#d9363e"
GREEN = "#2c9a48"
FOLDER = "#f4c452"
FOLDER_BACK = "#dba23a"
GREY = "#b8c4d2"
GREY_DARK = "#6c7f95"
ERASER = "#f3a0a6"

S = 'stroke="%s" stroke-width="2" stroke-linejoin="round" stroke-linecap="round"' % INK


def svg(body, size=32):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (size, size, size, size, body))


# Outlines sit on odd coordinates: a 2-unit stroke then covers whole pixels at 32 px and at 16 px.
def sheet(x, y, w, h, fill=PAPER, fold=6, lines=0):
    p = ('<path d="M%d %d h%d l%d %d v%d h%d z" fill="%s" %s/>'
         % (x, y, w - fold, fold, fold, h - fold, -w, fill, S))
    p += '<path d="M%d %d v%d h%d" fill="none" %s/>' % (x + w - fold, y, fold, fold, S)
    for i in range(lines):
        ly = y + fold + 4 + 4 * i
        if ly > y + h - 3:
            break
        p += '<path d="M%d %d h%d" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % (
            x + 4, ly, w - 8 - (4 if i % 2 else 0), LINE)
    return p


def badge(cx, cy, kind, r=6.5):
    fill = {"x": RED, "plus": GREEN, "check": GREEN, "equal": BLUE}[kind]
    p = '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="1.5"/>' % (cx, cy, r, fill, PAPER)
    white = 'stroke="%s" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round" fill="none"' % PAPER
    d = r * 0.45
    if kind == "x":
        p += '<path d="M%s %s l%s %s M%s %s l%s %s" %s/>' % (cx - d, cy - d, 2 * d, 2 * d, cx + d, cy - d,
                                                            -2 * d, 2 * d, white)
    elif kind == "equal":
        e = r * 0.55
        p += '<path d="M%s %s h%s M%s %s h%s" %s/>' % (cx - e, cy - r * 0.28, 2 * e, cx - e, cy + r * 0.28, 2 * e,
                                                        white)
    elif kind == "plus":
        e = r * 0.55
        p += '<path d="M%s %s h%s M%s %s v%s" %s/>' % (cx - e, cy, 2 * e, cx, cy - e, 2 * e, white)
    else:
        p += '<path d="M%s %s l%s %s l%s %s" %s/>' % (cx - d * 1.1, cy, d * 0.8, d * 0.9, d * 1.5, -d * 1.8, white)
    return p


def magnifier(cx, cy, r, lens=BLUE_LIGHT, handle=4.0):
    import math
    a = math.radians(45)
    x0, y0 = cx + r * math.cos(a), cy + r * math.sin(a)
    x1, y1 = x0 + handle * 1.6, y0 + handle * 1.6
    return ('<path d="M%.2f %.2f L%.2f %.2f" stroke="%s" stroke-width="4.5" stroke-linecap="round"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="%s" fill-opacity="0.9" stroke="%s" stroke-width="2.5"/>'
            % (x0, y0, x1, y1, INK, cx, cy, r, lens, INK))


def folder(x, y, w, h, open_=False):
    tab = min(10, w // 3)
    p = ('<path d="M%d %d V%d h%d l2 3 h%d V%d z" fill="%s" %s/>'
         % (x, y + h, y, tab, w - tab - 2, y + h, FOLDER_BACK, S))
    if open_:
        p += ('<path d="M%d %d l4 -%d h%d l-4 %d z" fill="%s" %s/>'
              % (x, y + h, h - 8, w, h - 8, FOLDER, S))
    else:
        p += '<path d="M%d %d h%d v%d h%d z" fill="%s" %s/>' % (x, y + 6, w, h - 6, -w, FOLDER, S)
    return p


def checkbox(x, y, s, state):
    fill = PAPER if state != "on" else GREEN
    p = '<rect x="%d" y="%d" width="%d" height="%d" rx="1.5" fill="%s" %s/>' % (x, y, s, s, fill, S)
    if state == "on":
        p += ('<path d="M%s %s l%s %s l%s %s" fill="none" stroke="%s" stroke-width="2.2" '
              'stroke-linecap="round" stroke-linejoin="round"/>'
              % (x + s * 0.22, y + s * 0.52, s * 0.22, s * 0.22, s * 0.36, s * -0.42, PAPER))
    return p


def window(x, y, w, h, title=BLUE):
    return ('<rect x="%d" y="%d" width="%d" height="%d" rx="1.5" fill="%s" %s/>'
            '<path d="M%d %d h%d v-4 a1.5 1.5 0 0 0 -1.5 -1.5 h%s a1.5 1.5 0 0 0 -1.5 1.5 z" fill="%s"/>'
            '<path d="M%d %d h%d" %s/>'
            % (x, y, w, h, PAPER, S, x + 1, y + 5, w - 2, -(w - 5), title, x, y + 5, w, S))


def lines_block(x, y, w, n, gap=4, color=LINE):
    return "".join('<path d="M%d %d h%d" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                   % (x, y + gap * i, w - (3 if i % 2 else 0), color) for i in range(n))


def gear(cx, cy, r_out, r_in, teeth=8, fill=GREY, hole=3.5):
    import math
    pts = []
    for i in range(teeth * 2):
        a0 = math.pi * 2 * i / (teeth * 2)
        r = r_out if i % 2 == 0 else r_in
        for da in (-0.16, 0.16):
            a = a0 + da
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = "M" + " L".join("%.2f %.2f" % p for p in pts) + " Z"
    return ('<path d="%s" fill="%s" %s/><circle cx="%s" cy="%s" r="%s" fill="%s" %s/>'
            % (d, fill, S, cx, cy, hole, PAPER, S))


def trash(x, y, w, h, full=False):
    """A bin; full: sheets sticking out over its rim."""
    p = ""
    top = y + 6
    if full:
        p += '<g transform="rotate(-12 %d %d)">%s</g>' % (x + 6, top, sheet(x + 1, top - 13, 10, 14, PAPER_BACK, 4))
        p += '<g transform="rotate(10 %d %d)">%s</g>' % (x + w - 6, top, sheet(x + w - 12, top - 12, 10, 14, PAPER, 4))
    p += ('<path d="M%d %d h%d l-2 %d h%d z" fill="%s" %s/>' % (x + 1, top, w - 2, y + h - top, -(w - 6), GREY, S))
    for i in range(3):
        lx = x + w / 2 + (i - 1) * (w / 4.5)
        p += '<path d="M%.1f %d v%d" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % (
            lx, top + 4, y + h - top - 7, GREY_DARK)
    lid = '<rect x="%d" y="%d" width="%d" height="4" rx="1" fill="%s" %s/>' % (x - 1, top - 4, w + 2, RED, S)
    return p + lid


def circle_arrows(cx, cy, r, color=BLUE):
    # Two arcs chasing each other, each with an arrow head.
    import math
    out = ""
    for start in (200, 20):
        a0, a1 = math.radians(start), math.radians(start + 130)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        out += ('<path d="M%.2f %.2f A%s %s 0 0 1 %.2f %.2f" fill="none" stroke="%s" stroke-width="2.5" '
                'stroke-linecap="round"/>' % (x0, y0, r, r, x1, y1, color))
        # arrow head along the tangent at the end
        tx, ty = -math.sin(a1), math.cos(a1)
        nx, ny = math.cos(a1), math.sin(a1)
        hx, hy = x1 + tx * 3.5, y1 + ty * 3.5
        out += ('<path d="M%.2f %.2f L%.2f %.2f L%.2f %.2f z" fill="%s" stroke="%s" stroke-width="1" '
                'stroke-linejoin="round"/>' % (hx, hy, x1 + nx * 3 - tx * 0.5, y1 + ny * 3 - ty * 0.5,
                                               x1 - nx * 3 - tx * 0.5, y1 - ny * 3 - ty * 0.5, color, color))
    return out


RIBBON_ICONS = {
    # Scan for Duplicates
    "edit-find": sheet(3, 3, 16, 20, PAPER_BACK, lines=3) + sheet(9, 7, 16, 20, lines=4) + magnifier(19, 19, 6.5),
    "folder-new": folder(3, 7, 24, 20) + badge(24, 24, "plus", 6.5),
    # The category page of the Duplicates bar
    "folder-saved-search": folder(3, 5, 24, 20) + magnifier(19, 19, 6, handle=3.5),
    # Delete File Duplicates: one sheet, a stack of sheets, the bin
    "edit-delete": sheet(7, 3, 18, 24, lines=4) + badge(23, 24, "x", 7),
    "user-trash": (sheet(3, 3, 15, 19, PAPER_BACK, fold=5) + sheet(7, 7, 15, 19, PAPER_BACK, fold=5)
                   + sheet(11, 11, 15, 18, fold=5, lines=2) + badge(24, 25, "x", 6.5)),
    "user-trash-full": trash(7, 9, 18, 20, full=True),
    # Duplicates Selection: a list of ticked boxes, empty boxes with an eraser, a ticked and an empty box swapped
    "edit-select-all": (checkbox(3, 3, 8, "on") + lines_block(15, 7, 14, 1, color=GREY_DARK)
                        + checkbox(3, 13, 8, "on") + lines_block(15, 17, 12, 1, color=GREY_DARK)
                        + checkbox(3, 23, 8, "on") + lines_block(15, 27, 14, 1, color=GREY_DARK)),
    "edit-clear-all": (checkbox(3, 3, 8, "off") + lines_block(15, 7, 14, 1, color=GREY_DARK)
                       + checkbox(3, 13, 8, "off") + checkbox(3, 23, 8, "off")
                       + '<g transform="rotate(-40 22 23)"><rect x="13" y="19" width="18" height="8" rx="1.5" '
                         'fill="%s" %s/><path d="M20 19 v8" %s/><rect x="13" y="19" width="7" height="8" '
                         'rx="1.5" fill="%s" %s/></g>' % (ERASER, S, S, BLUE, S)),
    "object-flip-horizontal": (checkbox(3, 11, 10, "on") + checkbox(19, 11, 10, "off")
                               + '<path d="M8 7 C8 1 24 1 24 6" fill="none" stroke="%s" stroke-width="2.5" '
                                 'stroke-linecap="round"/><path d="M20.5 4.5 L24 9 L27.5 4.5 z" fill="%s" '
                                 'stroke="%s" stroke-linejoin="round"/>' % (BLUE, BLUE, BLUE)
                               + '<path d="M24 25 C24 31 8 31 8 26" fill="none" stroke="%s" stroke-width="2.5" '
                                 'stroke-linecap="round"/><path d="M4.5 27.5 L8 23 L11.5 27.5 z" fill="%s" '
                                 'stroke="%s" stroke-linejoin="round"/>' % (BLUE, BLUE, BLUE)),
    # Verify: two sheets side by side, proven equal
    "document-compare": (sheet(3, 3, 14, 20, fold=5, lines=3) + sheet(15, 7, 14, 20, fold=5, lines=3)
                         + badge(23, 24, "equal", 7)),
    # The properties pane's toolbar: expand every section, sort by name, the two property-page buttons
    "properties-expand-all": ('<rect x="3" y="3" width="12" height="12" rx="1.5" fill="%s" %s/>' % (PAPER, S)
                              + '<path d="M6 9 h6 M9 6 v6" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                              % BLUE_DARK
                              + '<path d="M9 15 v10 h6 M9 21 h0" fill="none" %s/>' % S
                              + lines_block(18, 21, 11, 2, gap=4, color=GREY_DARK)),
    "properties-sort-by-name": (lines_block(3, 6, 18, 1, color=GREY_DARK) + lines_block(3, 13, 14, 1, color=GREY_DARK)
                                + lines_block(3, 20, 10, 1, color=GREY_DARK) + lines_block(3, 27, 6, 1, color=GREY_DARK)
                                + '<path d="M25 4 v22" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
                                % BLUE
                                + '<path d="M20.5 23 L25 29 L29.5 23 z" fill="%s" stroke="%s" '
                                  'stroke-linejoin="round"/>' % (BLUE, BLUE)),
    "properties-page": (sheet(6, 3, 20, 26, lines=0)
                        + '<circle cx="16" cy="15" r="6" fill="%s" %s/>' % (BLUE, S)
                        + '<path d="M16 14 v4.5" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
                          '<circle cx="16" cy="11.5" r="1.2" fill="%s"/>' % (PAPER, PAPER)
                        + lines_block(10, 25, 12, 1, color=LINE)),
    "properties-pages": (sheet(3, 3, 18, 22, PAPER_BACK, fold=5) + sheet(11, 8, 18, 21, fold=5, lines=3)),
    # Settings
    "preferences-system": gear(16, 16, 13, 9.5, teeth=8, fill=GREY, hole=4.5),
    # Change Views: the window with the pane in question marked
    "document-properties": (window(3, 5, 26, 22) + '<rect x="18" y="10" width="10" height="16" fill="%s"/>'
                            % BLUE_LIGHT + '<path d="M17 10 v17" %s/>' % S
                            + lines_block(20, 13, 6, 4, gap=3.5, color=BLUE_DARK)),
    "utilities-terminal": (window(3, 5, 26, 22) + '<rect x="4" y="18" width="24" height="8" fill="%s"/>'
                           % BLUE_LIGHT + '<path d="M3 17 h26" %s/>' % S
                           + lines_block(7, 21, 16, 2, gap=3, color=BLUE_DARK)),
    "system-file-manager": (window(3, 5, 26, 22) + '<rect x="4" y="10" width="9" height="16" fill="%s"/>'
                            % BLUE_LIGHT + '<path d="M13 10 v17" %s/>' % S
                            + lines_block(6, 13, 5, 4, gap=3.5, color=BLUE_DARK)),
    # Styles
    "preferences-desktop-theme": (window(3, 5, 26, 22)
                                  + '<rect x="7" y="12" width="5" height="11" rx="1" fill="%s"/>' % ORANGE
                                  + '<rect x="14" y="12" width="5" height="11" rx="1" fill="%s"/>' % GREEN
                                  + '<rect x="21" y="12" width="5" height="11" rx="1" fill="%s"/>' % BLUE),
    "preferences-desktop-wallpaper": (
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (BLUE, BLUE_LIGHT)
        + window(3, 5, 26, 22, title=BLUE_DARK)
        + '<rect x="4" y="11" width="24" height="15" fill="url(#sky)"/>'
        + '<path d="M4 26 L12 17 L17 22 L21 18 L28 25 V26 z" fill="%s"/>' % GREEN
        + '<circle cx="22" cy="14" r="2" fill="%s"/>' % PAPER + '<path d="M3 10 h26" %s/>' % S),
    # Help
    "help-faq": ('<circle cx="16" cy="16" r="13" fill="%s" %s/>' % (BLUE, S)
                 + '<path d="M13 10 L22 16 L13 22 z" fill="%s" stroke="%s" stroke-width="2" '
                   'stroke-linejoin="round"/>' % (PAPER, PAPER)),
    "help-contents": ('<path d="M7 3 h18 v26 h-18 a2 2 0 0 1 -2 -2 v-22 a2 2 0 0 1 2 -2 z" fill="%s" %s/>' % (BLUE, S)
                      + '<path d="M7 25 h18" stroke="%s" stroke-width="2"/>' % PAPER
                      + '<path d="M12.5 10.5 a3.5 3.5 0 1 1 4.5 3.4 c-1 .3 -1 1 -1 2.1" fill="none" stroke="%s" '
                        'stroke-width="2.4" stroke-linecap="round"/><circle cx="16" cy="20" r="1.4" fill="%s"/>'
                      % (PAPER, PAPER)),
    "help-browser": ('<circle cx="16" cy="16" r="13" fill="%s" %s/>' % (BLUE_LIGHT, S)
                     + '<ellipse cx="16" cy="16" rx="5.5" ry="13" fill="none" stroke="%s" stroke-width="1.6"/>'
                     % BLUE_DARK
                     + '<path d="M3.5 12 h25 M3.5 20 h25 M16 3 v26" stroke="%s" stroke-width="1.6"/>' % BLUE_DARK
                     + '<circle cx="16" cy="16" r="13" fill="none" %s/>' % S),
    "go-home": ('<path d="M6 15 v14 h20 v-14" fill="%s" %s/>' % (PAPER, S)
                + '<rect x="13" y="20" width="6" height="9" fill="%s" %s/>' % (ORANGE, S)
                + '<path d="M3 16 L16 4 L29 16" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" '
                  'stroke-linejoin="round"/>' % RED),
    "contact-new": ('<circle cx="16" cy="11" r="6" fill="%s" %s/>' % (ORANGE, S)
                    + '<path d="M5 29 c0 -7 5 -11 11 -11 s11 4 11 11 z" fill="%s" %s/>' % (BLUE, S)),
    "mail-message-new": ('<rect x="3" y="7" width="26" height="18" rx="1.5" fill="%s" %s/>' % (PAPER, S)
                         + '<path d="M3 8 L16 18 L29 8" fill="none" %s/>' % S
                         + '<path d="M3 25 L12 15 M29 25 L20 15" fill="none" stroke="%s" stroke-width="1.5"/>'
                         % LINE),
    "system-help": ('<circle cx="16" cy="16" r="12" fill="%s" %s/>' % (PAPER, S)
                    + '<path d="M16 4 A12 12 0 0 1 28 16 H21 A5 5 0 0 0 16 11 Z" fill="%s"/>' % RED
                    + '<path d="M16 28 A12 12 0 0 1 4 16 H11 A5 5 0 0 0 16 21 Z" fill="%s"/>' % RED
                    + '<circle cx="16" cy="16" r="12" fill="none" %s/><circle cx="16" cy="16" r="5" fill="none" %s/>'
                    % (S, S)),
    "help-about": ('<circle cx="16" cy="16" r="13" fill="%s" %s/>' % (BLUE, S)
                   + '<circle cx="16" cy="9.5" r="2" fill="%s"/>' % PAPER
                   + '<path d="M16 14 v10" stroke="%s" stroke-width="3.2" stroke-linecap="round"/>' % PAPER),
    # The maker's products
    "applications-graphics": (
        '<defs><linearGradient id="band" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s"/></linearGradient></defs>' % (BLUE_DARK, BLUE_LIGHT)
        + '<rect x="3" y="7" width="26" height="18" rx="1.5" fill="url(#band)" %s/>' % S
        + '<path d="M7 13 h12" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>' % PAPER
        + '<path d="M7 19 h8" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % PAPER),
    "insert-link": ('<rect x="2.5" y="11" width="15" height="10" rx="5" fill="none" stroke="%s" stroke-width="3"/>'
                    % BLUE
                    + '<rect x="14.5" y="11" width="15" height="10" rx="5" fill="none" stroke="%s" '
                      'stroke-width="3"/>' % BLUE_DARK
                    + '<path d="M11 16 h10" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % INK),
    "accessories-text-editor": ('<rect x="7" y="3" width="20" height="26" rx="1.5" fill="%s" %s/>' % (PAPER, S)
                                + lines_block(12, 10, 11, 4, gap=4)
                                + "".join('<path d="M4 %d h6" stroke="%s" stroke-width="2.5" '
                                          'stroke-linecap="round"/>' % (y, INK) for y in (8, 14, 20, 26))
                                + '<path d="M23 3 v9 l2 -2 l2 2 v-9 z" fill="%s"/>' % RED),
    "drive-harddisk": ('<path d="M6 5 h20 l3 14 v8 h-26 v-8 z" fill="%s" %s/>' % (GREY, S)
                       + '<path d="M3 19 h26" %s/>' % S
                       + '<circle cx="24" cy="23" r="1.8" fill="%s"/>' % GREEN
                       + '<path d="M7 23 h9" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % GREY_DARK),
    # Application menu and quick access row
    "document-new": sheet(5, 3, 18, 24, lines=4) + badge(24, 24, "plus", 6.5),
    "document-open": folder(3, 6, 24, 21, open_=True),
    "document-save": ('<path d="M3 5 a2 2 0 0 1 2 -2 h19 l5 5 v19 a2 2 0 0 1 -2 2 h-22 a2 2 0 0 1 -2 -2 z" '
                      'fill="%s" %s/>' % (BLUE, S)
                      + '<rect x="9" y="3" width="13" height="8" fill="%s" %s/>' % (PAPER, S)
                      + '<rect x="17" y="5" width="2.5" height="4" fill="%s"/>' % INK
                      + '<rect x="7" y="17" width="18" height="12" fill="%s" %s/>' % (PAPER, S)
                      + lines_block(10, 21, 12, 2, gap=4)),
    "document-save-as": ('<path d="M3 5 a2 2 0 0 1 2 -2 h19 l5 5 v19 a2 2 0 0 1 -2 2 h-22 a2 2 0 0 1 -2 -2 z" '
                         'fill="%s" %s/>' % (BLUE, S)
                         + '<rect x="9" y="3" width="13" height="8" fill="%s" %s/>' % (PAPER, S)
                         + '<rect x="7" y="17" width="18" height="12" fill="%s" %s/>' % (PAPER, S)
                         + '<path d="M17 30 l1 -5 l11 -11 l4 4 l-11 11 z" fill="%s" %s/>' % (ORANGE, S)),
    "window-close": window(3, 5, 26, 22) + badge(16, 17, "x", 7),
    "application-exit": ('<path d="M5 3 h16 v26 h-16 z" fill="%s" %s/>' % (ORANGE, S)
                         + '<circle cx="17" cy="17" r="1.5" fill="%s"/>' % INK
                         + '<path d="M18 16 h11 M25 12 l4 4 l-4 4" fill="none" stroke="%s" stroke-width="3" '
                           'stroke-linecap="round" stroke-linejoin="round"/>' % RED),
    # Editing commands (shortcuts; shown in menus only)
    "document-print": ('<rect x="9" y="3" width="14" height="9" fill="%s" %s/>' % (PAPER, S)
                       + '<rect x="3" y="11" width="26" height="12" rx="2" fill="%s" %s/>' % (GREY, S)
                       + '<rect x="9" y="19" width="14" height="10" fill="%s" %s/>' % (PAPER, S)
                       + '<circle cx="24" cy="15" r="1.5" fill="%s"/>' % GREEN),
    "edit-undo": ('<path d="M9 11 h11 a7 7 0 0 1 0 14 h-8" fill="none" stroke="%s" stroke-width="3.5" '
                  'stroke-linecap="round"/><path d="M3 11 L11 4 V18 z" fill="%s" stroke="%s" '
                  'stroke-linejoin="round" stroke-width="2"/>' % (BLUE, BLUE, BLUE)),
    "edit-cut": ('<path d="M10 3 L21 21 M22 3 L11 21" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>'
                 % GREY_DARK
                 + '<circle cx="9" cy="24" r="4.5" fill="none" stroke="%s" stroke-width="3"/>' % RED
                 + '<circle cx="23" cy="24" r="4.5" fill="none" stroke="%s" stroke-width="3"/>' % RED),
    "edit-copy": sheet(3, 3, 16, 20, PAPER_BACK, lines=3) + sheet(11, 9, 16, 20, lines=3),
    "edit-paste": ('<rect x="5" y="5" width="20" height="24" rx="2" fill="%s" %s/>' % (ORANGE, S)
                   + '<rect x="11" y="3" width="8" height="5" rx="1" fill="%s" %s/>' % (GREY, S)
                   + sheet(13, 12, 15, 17, fold=4, lines=2)),
}


def app_icon(detail):
    """The application icon: two sheets of the same kind, the front one marked as the original, under a lens
    that shows the equals sign. detail=False draws the plainer form for 16-32 pixels."""
    if detail:
        back = ('<g transform="rotate(-8 60 64)"><path d="M22 18 h52 l22 22 v70 h-74 z" fill="%s" stroke="%s" '
                'stroke-width="4" stroke-linejoin="round"/><path d="M74 18 v22 h22" fill="none" stroke="%s" '
                'stroke-width="4" stroke-linejoin="round"/></g>' % (PAPER_BACK, INK, INK))
        front = ('<path d="M34 22 h52 l22 22 v74 h-74 z" fill="%s" stroke="%s" stroke-width="4" '
                 'stroke-linejoin="round"/><path d="M86 22 v22 h22" fill="%s" stroke="%s" stroke-width="4" '
                 'stroke-linejoin="round"/>' % (PAPER, INK, PAPER_BACK, INK))
        front += "".join('<path d="M46 %d h%d" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                         % (y, w, LINE) for y, w in ((40, 28), (54, 44), (68, 36)))
        ribbon = ('<path d="M44 86 h16 v26 l-8 -6 l-8 6 z" fill="%s" stroke="%s" stroke-width="3" '
                  'stroke-linejoin="round"/>' % (ORANGE, INK))
        lens = ('<path d="M97 97 L117 117" stroke="%s" stroke-width="12" stroke-linecap="round"/>'
                '<path d="M99 99 L115 115" stroke="%s" stroke-width="5" stroke-linecap="round"/>'
                '<circle cx="82" cy="82" r="24" fill="%s" stroke="%s" stroke-width="5"/>'
                '<path d="M70 76 h24 M70 88 h24" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                '<path d="M66 70 a18 18 0 0 1 12 -8" fill="none" stroke="%s" stroke-width="4" '
                'stroke-linecap="round" stroke-opacity="0.8"/>'
                % (INK, ORANGE, BLUE_LIGHT, INK, BLUE_DARK, PAPER))
        return svg(back + front + ribbon + lens, 128).replace('width="128" height="128"',
                                                               'width="256" height="256"')
    # Outlines on odd coordinates stay sharp at 16 and 32 pixels.
    back = ('<path d="M3 3 h11 l5 5 v13 h-16 z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
            % (PAPER_BACK, INK))
    front = ('<path d="M9 9 h11 l5 5 v15 h-16 z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
             '<path d="M20 9 v5 h5" fill="none" stroke="%s" stroke-width="2" stroke-linejoin="round"/>'
             % (PAPER, INK, INK))
    ribbon = '<path d="M11 20 h4 v9 l-2 -2 l-2 2 z" fill="%s"/>' % ORANGE
    lens = ('<path d="M26 26 L30 30" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>'
            '<circle cx="22" cy="22" r="5.5" fill="%s" stroke="%s" stroke-width="2"/>'
            '<path d="M19.5 21 h5 M19.5 23.5 h5" stroke="%s" stroke-width="1.5"/>' % (INK, BLUE_LIGHT, INK, BLUE_DARK))
    return svg(back + front + ribbon + lens, 32)


def render(svg_path, png_path, size):
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png_path, svg_path], check=True)


def main():
    if shutil.which("rsvg-convert") is None:
        sys.exit("make-icons.py: rsvg-convert is missing (Debian package librsvg2-bin)")
    scalable = os.path.join(HICOLOR, "scalable", "apps", APP_ID + ".svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w") as f:
        f.write(app_icon(True))
    small = os.path.join(ROOT, "res", "icons", APP_ID + "-small.svg")
    with open(small, "w") as f:
        f.write(app_icon(False))
    for size in APP_SIZES:
        source = small if size <= 32 else scalable
        render(source, os.path.join(HICOLOR, "%dx%d" % (size, size), "apps", APP_ID + ".png"), size)

    os.makedirs(RIBBON, exist_ok=True)
    for name, body in sorted(RIBBON_ICONS.items()):
        path = os.path.join(RIBBON, name + ".svg")
        with open(path, "w") as f:
            f.write(svg(body))
        for size in RIBBON_SIZES:
            render(path, os.path.join(RIBBON, "%s-%d.png" % (name, size)), size)

    qrc = os.path.join(ROOT, "res", "icons.qrc")
    with open(qrc, "w") as f:
        f.write("<!DOCTYPE RCC>\n<!-- Written by scripts/make-icons.py -->\n<RCC version=\"1.0\">\n"
                "<qresource prefix=\"/icons\">\n")
        for size in APP_SIZES:
            f.write("    <file alias=\"app/%d.png\">icons/hicolor/%dx%d/apps/%s.png</file>\n"
                    % (size, size, size, APP_ID))
        for name in sorted(RIBBON_ICONS):
            for size in RIBBON_SIZES:
                f.write("    <file alias=\"ribbon/%s-%d.png\">icons/ribbon/%s-%d.png</file>\n"
                        % (name, size, name, size))
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
