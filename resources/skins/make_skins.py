#!/usr/bin/env python3
"""Writes the twelve skins (Qt style sheets) from one template, so that every skin styles
the same widgets. Text boxes stay light in every skin: the focus highlight (a pale green)
and the disabled look must read the same everywhere. Run from this folder."""

TEMPLATE = """/* {title} */
QDialog, QMainWindow {{
    background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {win1}, stop:1 {win2});
}}
QDialog QLabel, QMainWindow QLabel, QCheckBox, QRadioButton {{
    color: {text};
}}
QLabel:disabled, QCheckBox:disabled, QRadioButton:disabled {{
    color: {labelOff};
}}
QGroupBox {{
    border: 1px solid {border};
    border-radius: {radius}px;
    margin-top: 1.3em;
    padding-top: 4px;
    color: {text};
}}
QGroupBox::title {{
    subcontrol-origin: margin;
    subcontrol-position: top left; /* mirrored: the right edge in a right-to-left window */
    padding: 0 6px;
    color: {accent};
}}

QLineEdit, QComboBox, QSpinBox, QPlainTextEdit, QTextEdit, QListView {{
    background-color: {field};
    color: #1b1b1b;
    border: 1px solid {fieldBorder};
    border-radius: {fieldRadius}px;
    padding: 2px 4px;
    selection-background-color: {sel};
    selection-color: {selText};
}}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus {{
    background-color: rgb(245, 254, 211);
    border: 1px solid {accent};
}}
QComboBox:focus {{
    border: 1px solid {accent};
}}
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled, QPlainTextEdit:disabled, QTextEdit:disabled {{
    background-color: {fieldOff};
    color: #7a7a7a;
    border-color: {fieldOffBorder};
}}
QComboBox QAbstractItemView {{
    background-color: {field};
    color: #1b1b1b;
    selection-background-color: {sel};
    selection-color: {selText};
}}

QPushButton {{
    background-color: {button};
    color: {buttonText};
    border: 1px solid {buttonBorder};
    border-radius: {radius}px;
    padding: 4px 14px;
    min-height: 20px;
}}
QPushButton:hover {{
    background-color: {buttonHover};
}}
QPushButton:focus {{
    border: 1px solid {accent};
}}
QPushButton:pressed {{
    background-color: {buttonDown};
}}
QPushButton:disabled {{
    background-color: {buttonOff};
    color: {buttonOffText};
    border-color: {buttonOffBorder};
}}

QMenuBar {{
    background-color: {bar};
    color: {barText};
    border-bottom: 1px solid {barLine};
}}
QMenuBar::item {{
    background: transparent;
    padding: 4px 12px;
}}
QMenuBar::item:selected, QMenuBar::item:pressed {{
    background-color: {sel};
    color: {selText};
    border-radius: {menuRadius}px;
}}
QMenu {{
    background-color: {menu};
    color: {menuText};
    border: 1px solid {border};
    padding: 3px 0;
}}
QMenu::item {{
    padding: 5px 28px 5px 28px;
}}
QMenu::item:selected {{
    background-color: {sel};
    color: {selText};
}}
QMenu::item:disabled {{
    color: {labelOff};
}}
QMenu::separator {{
    height: 1px;
    background: {border};
    margin: 4px 10px;
}}

QStatusBar {{
    background-color: {bar};
    color: {barText};
    border-top: 1px solid {barLine};
}}
QStatusBar::item {{
    border: none;
}}
QStatusBar QLabel {{
    color: {barText};
    padding: 0 8px;
}}
QFrame#MDI_SCT_0, QFrame#MDI_SCT_1 {{
    background-color: {shelf};
    border: none;
}}
QFrame#MDI_SCT_0 QPushButton, QFrame#MDI_SCT_1 QPushButton {{
    padding: 4px 5px;
}}

QTableView {{
    background-color: {field};
    alternate-background-color: {fieldAlt};
    color: #1b1b1b;
    gridline-color: {fieldBorder};
    border: 1px solid {fieldBorder};
    selection-background-color: {sel};
    selection-color: {selText};
}}
QHeaderView::section {{
    background-color: {header};
    color: {headerText};
    border: none;
    border-left: 1px solid {border};
    padding: 3px 6px;
}}
QProgressBar {{
    background-color: {field};
    color: #1b1b1b;
    border: 1px solid {fieldBorder};
    border-radius: {fieldRadius}px;
    text-align: center;
}}
QProgressBar::chunk {{
    background-color: {progress};
    border-radius: {fieldRadius}px;
}}
QToolTip {{
    background-color: #fffbe6;
    color: #1b1b1b;
    border: 1px solid {border};
    padding: 3px;
}}
"""


def grad(top, bottom):
    return f"qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {top}, stop:1 {bottom})"


def gloss(top, mid, low, bottom):
    return (f"qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {top}, stop:0.49 {mid}, "
            f"stop:0.5 {low}, stop:1 {bottom})")


def skin(name, title, **k):
    base = dict(radius=4, fieldRadius=3, menuRadius=0, field="#ffffff", fieldAlt="#f4f6f8",
                fieldOff="#e4e4e4", fieldOffBorder="#c4c4c4", buttonOffText="#8c8c8c",
                buttonOffBorder="#c2c2c2", buttonOff="#e2e2e2", labelOff="#8a8a8a")
    base.update(k)
    base.setdefault("shelf", base["bar"])
    base.setdefault("header", base["bar"])
    base.setdefault("headerText", base["barText"])
    base.setdefault("barLine", base["border"])
    with open(name, "w", encoding="utf-8") as f:
        f.write(TEMPLATE.format(title=title, **base))


skin("00_webII.qss", "webII: light, with a blue web bar",
     win1="#f6f9fc", win2="#e2eaf4", text="#1f2d3d", border="#a9bccf", accent="#2f6db5",
     fieldBorder="#a9bccf", button=grad("#ffffff", "#e6edf6"), buttonHover=grad("#ffffff", "#d7e5f5"),
     buttonDown="#cddcee", buttonText="#1f2d3d", buttonBorder="#8fa7c0",
     bar="#2f5f98", barText="#ffffff", barLine="#244b79", shelf="#dbe5f1", header="#dbe5f1",
     headerText="#1f2d3d", menu="#ffffff", menuText="#1f2d3d", sel="#2f6db5", selText="#ffffff",
     progress="#2f6db5")

skin("01_chizh.qss", "chizh: warm sand and brown",
     win1="#f8f1e6", win2="#e9d9c0", text="#4a3422", border="#c3a47a", accent="#9a5b22",
     fieldBorder="#c3a47a", fieldAlt="#fbf6ee", button=grad("#fdf7ee", "#e8d4b4"),
     buttonHover=grad("#fffaf2", "#efdcbd"), buttonDown="#dfc59c", buttonText="#4a3422",
     buttonBorder="#b08d5e", bar="#8a5a2b", barText="#fff6e8", barLine="#6e4620", shelf="#ecdfc9",
     header="#ecdfc9", headerText="#4a3422", menu="#fffaf2", menuText="#4a3422", sel="#b5793a",
     selText="#ffffff", progress="#b5793a", radius=3)

skin("02_galaxy.qss", "galaxy: deep night blue with violet",
     win1="#1d2142", win2="#2b1f4d", text="#e9e6ff", border="#5b52a8", accent="#9b83ff",
     fieldBorder="#7d72d0", fieldAlt="#f3f1ff", fieldOff="#b9b5d3", fieldOffBorder="#8a84b5",
     button=grad("#443c80", "#2c2659"), buttonHover=grad("#51479a", "#362e6c"), buttonDown="#241f4a",
     buttonText="#f3f1ff", buttonBorder="#6d62c4", buttonOff="#3a3660", buttonOffText="#8f8ab8",
     buttonOffBorder="#4b4680", bar="#15182e", barText="#ddd8ff", barLine="#3b3570", shelf="#191c38",
     header="#2c2659", headerText="#f3f1ff", menu="#221d40", menuText="#e9e6ff", sel="#7b5cff",
     selText="#ffffff", progress="#8f6bff", labelOff="#8a86b0", radius=6)

skin("03_Winaqua.qss", "Winaqua: glossy aqua",
     win1="#eef8fc", win2="#cde7f3", text="#12384a", border="#7fb8d4", accent="#1f86bd",
     fieldBorder="#86bcd6", fieldAlt="#f0f8fc",
     button=gloss("#ffffff", "#d8f0fb", "#a9dcf3", "#cdeefc"),
     buttonHover=gloss("#ffffff", "#e3f5fd", "#b9e4f7", "#dbf4fd"), buttonDown="#9ed3ec",
     buttonText="#0f3345", buttonBorder="#4a9cc2", bar=grad("#86cdeb", "#3f9dcd"), barText="#ffffff",
     barLine="#3a8fbd", shelf="#d4ebf5", header=grad("#e9f6fc", "#c4e4f2"), headerText="#12384a",
     menu="#f7fcfe", menuText="#12384a", sel="#2f8fc0", selText="#ffffff", progress="#2f8fc0",
     radius=10, fieldRadius=6, menuRadius=4)

skin("04_Green.qss", "Green: garden green",
     win1="#f1f8ed", win2="#d6e9cc", text="#1f3b1a", border="#92b884", accent="#3f8a30",
     fieldBorder="#98be8a", fieldAlt="#f3f9f0", button=grad("#f8fcf5", "#cfe5c4"),
     buttonHover=grad("#fbfef9", "#dbeed2"), buttonDown="#c0dab2", buttonText="#1f3b1a",
     buttonBorder="#6f9f5e", bar="#3f7d32", barText="#f2fbef", barLine="#316427", shelf="#dcecd3",
     header="#dcecd3", headerText="#1f3b1a", menu="#fbfef9", menuText="#1f3b1a", sel="#4f9a3f",
     selText="#ffffff", progress="#4f9a3f")

skin("05_Studio.qss", "Studio: graphite with an orange light",
     win1="#3c3f44", win2="#2d2f33", text="#ececec", border="#55595f", accent="#f08a24",
     fieldBorder="#6b7077", fieldAlt="#f2f2f2", fieldOff="#b4b6b9", fieldOffBorder="#7a7d82",
     button=grad("#5a5e64", "#45484d"), buttonHover=grad("#656a71", "#4f5257"), buttonDown="#3a3c40",
     buttonText="#f4f4f4", buttonBorder="#24262a", buttonOff="#3f4246", buttonOffText="#85888d",
     buttonOffBorder="#303236", bar="#25272a", barText="#e4e4e4", barLine="#1a1b1d", shelf="#323539",
     header="#45484d", headerText="#f4f4f4", menu="#303236", menuText="#ececec", sel="#f08a24",
     selText="#1b1b1b", progress="#f08a24", labelOff="#8b8e93", radius=2, fieldRadius=2)

skin("06_Mac.qss", "Mac: quiet grey, rounded, blue choice",
     win1="#efefef", win2="#e3e3e3", text="#222222", border="#bdbdbd", accent="#2f7bf5",
     fieldBorder="#b8b8b8", fieldAlt="#f5f8fd", button=grad("#ffffff", "#f0f0f0"),
     buttonHover=grad("#ffffff", "#f7f7f7"), buttonDown="#dcdcdc", buttonText="#1d1d1d",
     buttonBorder="#b5b5b5", bar="#f6f6f6", barText="#111111", barLine="#c8c8c8", shelf="#e8e8e8",
     header="#f3f3f3", headerText="#222222", menu="#fbfbfb", menuText="#1d1d1d", sel="#2f7bf5",
     selText="#ffffff", progress="#2f7bf5", radius=7, fieldRadius=5, menuRadius=4)

skin("07_Media.qss", "Media: charcoal with teal",
     win1="#20252a", win2="#15181b", text="#d9e6ea", border="#2f5b5e", accent="#17b5b5",
     fieldBorder="#3d7d80", fieldAlt="#eef7f7", fieldOff="#a9b5b7", fieldOffBorder="#4e6163",
     button=grad("#2e353b", "#22282c"), buttonHover=grad("#1d5558", "#173f42"), buttonDown="#12393b",
     buttonText="#e6f4f4", buttonBorder="#0fa3a3", buttonOff="#272c30", buttonOffText="#6f7c80",
     buttonOffBorder="#3a4448", bar="#121416", barText="#bfe9e9", barLine="#0d6f70", shelf="#181c1f",
     header="#22282c", headerText="#bfe9e9", menu="#1b1f22", menuText="#d9e6ea", sel="#0fa3a3",
     selText="#ffffff", progress="#17b5b5", labelOff="#72807f", radius=13, fieldRadius=4, menuRadius=4)

skin("08_metallic.qss", "metallic: brushed silver",
     win1="#f3f5f7", win2="#c7ccd2", text="#22272c", border="#8d959e", accent="#3f5a7a",
     fieldBorder="#8f979f", fieldAlt="#f1f3f5",
     button=gloss("#fdfdfd", "#e2e5e9", "#c9ced4", "#dadee3"),
     buttonHover=gloss("#ffffff", "#eceef1", "#d5d9de", "#e4e7eb"), buttonDown="#b7bdc4",
     buttonText="#1c2126", buttonBorder="#7d858e", bar=grad("#e1e4e8", "#aab1b9"), barText="#15191d",
     barLine="#8a929b", shelf=grad("#d9dde2", "#c3c8ce"), header=grad("#eef0f2", "#c9ced4"),
     headerText="#1c2126", menu="#f4f5f7", menuText="#1c2126", sel="#5a6b80", selText="#ffffff",
     progress="#6b7d93", radius=3)

skin("09_Paper.qss", "Paper: ink on cream, square corners",
     win1="#fbf7ec", win2="#f5efdd", text="#2b2b2b", border="#c9bfa3", accent="#7a5c1e",
     fieldBorder="#c9bfa3", fieldAlt="#fbf7ec", fieldOff="#ece7d8",
     fieldOffBorder="#d6cfba", button="#fffdf6", buttonHover="#f3ecd8", buttonDown="#e8dfc4",
     buttonText="#2b2b2b", buttonBorder="#b9ad8c", buttonOff="#efe9d8", buttonOffBorder="#d6cfba",
     bar="#f0e8d2", barText="#2b2b2b", barLine="#c9bfa3", shelf="#f3ecd8", header="#f0e8d2",
     headerText="#2b2b2b", menu="#fffdf6", menuText="#2b2b2b", sel="#d9c99a", selText="#1f1f1f",
     progress="#8c7a4b", radius=0, fieldRadius=0)

skin("10_Zhelezo.qss", "Zhelezo: iron grey with rust",
     win1="#4d555c", win2="#3a4046", text="#eef1f3", border="#6d767e", accent="#d0692f",
     fieldBorder="#7b858e", fieldAlt="#f1f3f4", fieldOff="#b3b8bc", fieldOffBorder="#80878d",
     button=grad("#6e7880", "#535b62"), buttonHover=grad("#7a848c", "#5d656c"), buttonDown="#474e54",
     buttonText="#ffffff", buttonBorder="#2b3035", buttonOff="#4a5157", buttonOffText="#8e969c",
     buttonOffBorder="#3b4146", bar="#2f3438", barText="#dfe4e8", barLine="#1f2326", shelf="#363c41",
     header="#535b62", headerText="#ffffff", menu="#3a4045", menuText="#eef1f3", sel="#b5552a",
     selText="#ffffff", progress="#c25f2c", labelOff="#9aa2a8", radius=1, fieldRadius=1)

skin("11_TopSecret.qss", "TopSecret: file-folder khaki with a red stamp",
     win1="#ddd6ba", win2="#c9c1a0", text="#2f2a1c", border="#8f8665", accent="#a3201d",
     fieldBorder="#9c936f", fieldAlt="#f5f1e2", fieldOff="#e2dcc7",
     fieldOffBorder="#b4ac8c", button=grad("#efe9d1", "#d3cba9"), buttonHover=grad("#f5f0dc", "#ddd6b7"),
     buttonDown="#c6bd97", buttonText="#2f2a1c", buttonBorder="#6b6346", buttonOff="#d9d3bc",
     buttonOffText="#8e8770", buttonOffBorder="#b0a88a", bar="#3d3a2a", barText="#f1ead0",
     barLine="#2a2819", shelf="#cfc7a6", header="#3d3a2a", headerText="#f1ead0", menu="#f4efdd",
     menuText="#2f2a1c", sel="#a3201d", selText="#ffffff", progress="#a3201d", radius=2)
