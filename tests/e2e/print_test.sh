#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Printing into PDF files as a user does it: three records typed in beside the
# default library's record 1 (one with a long note, one lent out), then
# Reports > INVENTORY Totals Report (Calculate, Print Report, Print), the list
# window's Options > Print List in both styles and Options > Print Labels, each
# through the print dialog with "Print to File (PDF)": the inventory report
# into the file File > Printer Setup chose, the others into a file name typed
# into its "Output file" box. pdftotext and pdfinfo read the files back; the
# columns are checked from each word's position on the page. Each print
# dialog's Preview opens the preview window, pictured into logs/, and Escape
# closes it.
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

for tool in pdftotext pdfinfo pdffonts; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/install-deps.sh installs poppler-utils)"
done

start_vantrel
app=$PID
wait_main_window "$app"
main=$MAIN_WID

# Return moves through the record's fields in this order: media type, catalog
# number, category, title, artist, rated, personal rating, quantity, value,
# dated, location, notes. Quantity and value hold a number already, so their
# text is selected before typing.
add_record() {  # MEDIA CATALOG TITLE ARTIST QTY VALUE [NOTES]
  keys "$main" ctrl+a
  type_text "$main" "$1"
  keys "$main" Return
  [ -n "$2" ] && type_text "$main" "$2"
  keys "$main" Return Return
  type_text "$main" "$3"
  keys "$main" Return
  type_text "$main" "$4"
  keys "$main" Return Return Return End shift+Home
  type_text "$main" "$5"
  keys "$main" Return End shift+Home
  type_text "$main" "$6"
  wait_typed "$main" "$6"
  if [ $# -ge 7 ]; then
    keys "$main" Return Return Return
    # Return in the notes box starts a new line.
    local line first=1
    while IFS= read -r line; do
      [ "$first" -eq 1 ] || keys "$main" Return
      first=0
      type_text "$main" "$line"
    done <<<"$7"
    # The notes box wraps its lines: Ctrl+Shift+Home selects all it holds.
    keys "$main" ctrl+shift+Home
    wait_for "the note '$7' taken" primary_selection_is "$7"
  fi
}
NOTE="A keeper on a rocky coast writes letters to the ships passing in the night and reads the answers that come back with the morning tide, year after year."
add_record "Book" "B-001" "Harbour Lights" "Ann Lee" 2 12.5 "$NOTE"
# A note of two lines (Return in the notes box), and an artist's name with a
# letter beyond ASCII.
NOTE2=$'Side one: rain.\nSide two: snow.'
add_record "Audio CD" "C-002" "Quiet Rivers" "The Wells" 1 9.99 "$NOTE2"
add_record "Book" "" "Copper Kettle" "Zoë Ash" 1 3

# Edit > Loan Out on record 4, which has no catalog number: the input box asks
# for the borrower.
keys "$main" alt+e o
answer_box "$app" '^ZOR 5\.2$' "Smith" "$main"
wait_field RECORDS.ZOR 4 On_Loan_To "Smith"
assert_field 2 Notes "$NOTE"
assert_field 3 Notes $'Side one: rain.\r\nSide two: snow.'
assert_field 4 Artist "Zoë Ash"
assert_field 2 Value 12.5
assert_field 3 Value 9.99
assert_field 2 Qty_in_Set 2

# --- helpers ----------------------------------------------------------------

# The program's print dialog (Qt's): "Print to File (PDF)" is the last entry
# of its printer list (Alt+N, End), after any CUPS printers; the file name goes
# into "Output file" (Alt+F), Return prints.
# With "as set up" the file name is left as the dialog shows it.
print_to_pdf() {  # FILE [as set up]
  wait_window "$app" '^Print$'
  local dialog=$WID
  screenshot "$dialog" "$LOGS/print-dialog-$(basename "$1" .pdf).png"
  if [ $# -eq 1 ]; then
    keys "$dialog" alt+n End alt+f ctrl+a
    type_text "$dialog" "$1"
    wait_typed "$dialog" "$1"
  fi
  keys "$dialog" Return
  wait_window_gone "$dialog"
  wait_for "$1 written" test -s "$1"
}

# The fonts a PDF embeds, one "name yes|no" a line (the subset prefix cut).
pdf_fonts() {  # FILE
  pdffonts "$1" | awk 'NR > 2 { print $1 " " $(NF - 4) }' | sed 's/^[A-Z]*+//' | sort -u
}

# Fixed-pitch text in a real monospace font, the titles in Arial's stand-in,
# every font embedded and no other font used.
assert_fonts() {  # FILE WITH_TITLE(yes|no)
  local name emb mono=0 sans=0
  while read -r name emb; do
    [ "$emb" == yes ] || fail "$(basename "$1"): font $name not embedded"
    case $name in
      LiberationMono* | DejaVuSansMono*) mono=1 ;;
      LiberationSans-Bold | DejaVuSans-Bold) sans=1 ;;
      *) fail "$(basename "$1"): font $name used" ;;
    esac
  done < <(pdf_fonts "$1")
  [ "$mono" -eq 1 ] || fail "$(basename "$1"): no monospace font"
  [ "$2" == no ] || [ "$sans" -eq 1 ] || fail "$(basename "$1"): no bold sans-serif font for the title"
}

# Opens the preview from the print dialog's Preview (Alt+V), keeps a picture
# of it and closes it with Escape; the dialog is shown again afterwards.
preview() {  # DIALOG_WID NAME
  keys "$1" alt+v
  wait_window "$app" '^Print Preview$'
  local pv=$WID
  # The picture is for the logs (it may be taken before the page is drawn);
  # what the page holds is checked in the printed file.
  screenshot "$pv" "$LOGS/preview-$2.png"
  keys "$pv" Escape
  wait_window_gone "$pv"
  window_visible "$1" || fail "$2: the print dialog is not shown after the preview closed"
  kill -0 "$app" 2>/dev/null || fail "$2: vantrel ended with the preview"
}

# The words of a PDF with where they stand: "page line column word"; lines
# are the page's lines that hold words, counted from 1, and columns count from
# 1 at the left margin in character cells of a fixed-pitch font of POINTS
# (cells 0.6 em wide).
pdf_words() {  # FILE POINTS LEFT_INCHES
  pdftotext -bbox "$1" - | awk -v pts="$2" -v left="$3" '
    /<page / { page++ }
    /<word / {
      match($0, /xMin="[0-9.]+"/); x = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMin="[0-9.]+"/); y = substr($0, RSTART + 6, RLENGTH - 7)
      w = $0; sub(/^.*">/, "", w); sub(/<\/word>.*$/, "", w)
      gsub(/&amp;/, "\\&", w); gsub(/&lt;/, "<", w); gsub(/&gt;/, ">", w)
      printf "%d %.2f %d %s\n", page, y, int((x - left * 72) / (pts * 0.6) + 0.5) + 1, w
    }' | sort -s -k1,1n -k2,2n | awk '
    $1 != page { page = $1; n = 0; last = -100 }
    $2 - last > 1 { n++; last = $2 }
    { $2 = n; print }'
}

# Checks that WORD starts in column COL somewhere in the file's words.
assert_column() {  # WORDS_FILE WORD COL WHAT
  grep -q -E "^[0-9]+ [0-9]+ $3 $(sed 's/[][\.*^$/]/\\&/g' <<<"$2")\$" "$1" ||
    fail "$4: '$2' not in column $3 ($(awk -v w="$2" '$4 == w { printf "page %s line %s col %s; ", $1, $2, $3 }' "$1"))"
}

# The page count, and the paper: the printer's own (A4 or Letter), not scaled.
assert_pages() {  # FILE COUNT
  local pages size
  pdfinfo "$1" >"$LOGS/pdfinfo.txt" 2>&1 || fail "pdfinfo $(basename "$1"): $(cat "$LOGS/pdfinfo.txt")"
  pages=$(sed -n 's/^Pages: *//p' "$LOGS/pdfinfo.txt")
  assert_eq "$2" "$pages" "pages of $(basename "$1")"
  size=$(sed -n 's/^Page size: *//p' "$LOGS/pdfinfo.txt")
  assert_match '^(595(\.[0-9]+)? x 842(\.[0-9]+)? pts \(A4\)|612 x 792 pts \(letter\))$' "$size" "paper of $(basename "$1")"
}

# The PDF's title: the report's title (the job's name in a printer's queue);
# its creator: the program.
assert_pdf_title() {  # FILE TITLE
  pdfinfo "$1" >"$LOGS/pdfinfo.txt" 2>&1 || fail "pdfinfo $(basename "$1"): $(cat "$LOGS/pdfinfo.txt")"
  assert_eq "$2" "$(sed -n 's/^Title: *//p' "$LOGS/pdfinfo.txt")" "title of $(basename "$1")"
  assert_eq Vantrel "$(sed -n 's/^Creator: *//p' "$LOGS/pdfinfo.txt")" "creator of $(basename "$1")"
}

# The text lines of a PDF, without the form feeds between pages and trailing
# spaces. The layout keeps columns apart but may print a run of spaces as one:
# assert_column checks where words stand.
pdf_text() {  # FILE
  pdftotext -layout "$1" - | tr -d '\f' | sed 's/ *$//'
}

assert_line() {  # TEXT_FILE REGEX WHAT
  grep -q -E "$2" "$1" || fail "$3: no line matches /$2/ in $(basename "$1"):
$(cat "$1")"
}

# --- File > Printer Setup ------------------------------------------------------

# The printer the print commands use: "Print to File (PDF)" with a file name;
# the inventory report's print dialog then offers that file.
keys "$main" alt+f p
wait_window "$app" '^Printer Setup$' "$main"
setup=$WID
screenshot "$setup" "$LOGS/printer-setup.png"
keys "$setup" alt+n End alt+f ctrl+a
type_text "$setup" "$LOGS/inventory.pdf"
wait_typed "$setup" "$LOGS/inventory.pdf"
keys "$setup" Return
wait_window_gone "$setup"
[ -e "$LOGS/inventory.pdf" ] && fail "Printer Setup wrote the PDF file"

# --- the inventory totals -----------------------------------------------------

keys "$main" alt+r t
wait_window "$app" '^ZOR Inventory$' "$main"
inv=$WID
main_hidden() { ! window_visible "$main"; }
wait_for "main window hidden while the inventory window shows" main_hidden
# The first drop-down has the focus; each is typed into.
type_text "$inv" "Book"
keys "$inv" Tab
type_text "$inv" "Audio CD"
wait_typed "$inv" "Audio CD"
# Options > Calculate, then Options > Print (the menu's runs at once; the
# buttons' access keys click a moment later).
keys "$inv" alt+o c
# A long calculation shows the busy window ("Vantrel"; the main window is
# hidden); the keys that follow wait until it has gone.
no_busy_window() { [ -z "$(visible_windows "$app" '^Vantrel$')" ]; }
wait_for "the calculation done" no_busy_window
screenshot "$inv" "$LOGS/inventory-window.png"
keys "$inv" alt+o p
wait_window "$app" '^Print Inventory Report$'
report_dialog=$WID
preview "$report_dialog" inventory
reported_on=$(today)
keys "$report_dialog" alt+p
print_to_pdf "$LOGS/inventory.pdf" as set up
wait_window_gone "$report_dialog"
assert_fonts "$LOGS/inventory.pdf" yes

assert_pages "$LOGS/inventory.pdf" 1
assert_pdf_title "$LOGS/inventory.pdf" "Inventory Totals Report"
pdf_text "$LOGS/inventory.pdf" >"$LOGS/inventory.txt"
pdf_words "$LOGS/inventory.pdf" 10.5 0.5 >"$LOGS/inventory.words"
assert_line "$LOGS/inventory.txt" '^Inventory Totals Report$' "inventory title"
assert_line "$LOGS/inventory.txt" '^ +----------TITLES------------$' "inventory TITLES line"
assert_line "$LOGS/inventory.txt" '^MEDIA TYPES +In Stock +On Loan +Total +Value +Pieces$' "inventory headings"
assert_line "$LOGS/inventory.txt" '^_{80}$' "inventory underline"
assert_line "$LOGS/inventory.txt" '^Book +1 +1 +2 +\$ 15\.50 +3$' "inventory Book row"
assert_line "$LOGS/inventory.txt" '^Audio CD +1 +1 +\$ 9\.99 +1$' "inventory Audio CD row"
assert_line "$LOGS/inventory.txt" '^TOTALS > +2 +1 +3 +\$ 25\.49 +4$' "inventory TOTALS row"
reported=$(sed -n 's/^Reported: \([0-9-]*\)$/\1/p' "$LOGS/inventory.txt")
assert_date_of_action "$reported_on" "$reported" "inventory Reported: date"
W=$LOGS/inventory.words
assert_column "$W" "----------TITLES------------" 27 "TITLES line"
for heading in "In:27" "On:37" "Total:50" "Value:65" "Pieces:75"; do
  assert_column "$W" "${heading%%:*}" "${heading##*:}" "inventory heading ${heading%%:*}"
done
# Right-aligned results: the TOTALS row's texts end in columns 34, 43, 54, 69, 80.
totals_line=$(awk '$4 == "TOTALS" { print $1 " " $2 }' "$W")
[ -n "$totals_line" ] || fail "no TOTALS row among the words"
ends=$(awk -v at="$totals_line" '$1 " " $2 == at && $4 != "TOTALS" && $4 != ">" && $4 != "$" { printf "%d ", $3 + length($4) - 1 }' "$W")
assert_eq "34 43 54 69 80 " "$ends" "TOTALS row column ends"

keys "$inv" alt+o q
wait_window "$app" '^Vantrel$'
assert_eq "$main" "$WID" "main window shown again after the inventory window"

# --- the list, single-line ----------------------------------------------------

keys "$main" alt+r a
wait_window "$app" 'Records Listed$' "$main"
list=$WID
assert_eq " 4  of  4  Records Listed" "$(window_name "$list")" "list window title"

keys "$list" alt+o p
wait_window "$app" '^Print List$'
list_dialog=$WID
# The focus is in the title box.
keys "$list_dialog" ctrl+a
type_text "$list_dialog" "Médiathèque"
wait_typed "$list_dialog" "Médiathèque"
preview "$list_dialog" list-single
keys "$list_dialog" alt+p
print_to_pdf "$LOGS/list-single.pdf"
assert_fonts "$LOGS/list-single.pdf" yes
wait_window_gone "$list_dialog"

assert_pages "$LOGS/list-single.pdf" 1
assert_pdf_title "$LOGS/list-single.pdf" "Médiathèque"
pdf_text "$LOGS/list-single.pdf" >"$LOGS/list-single.txt"
pdf_words "$LOGS/list-single.pdf" 10 0.5 >"$LOGS/list-single.words"
assert_line "$LOGS/list-single.txt" '^Médiathèque$' "list title"
# Header 1 of the defaults: Title (40 + 1), Media Type (20 + 1), Catalog #
# (15 + 1), On Loan? (8), underlined as long as the header line.
assert_line "$LOGS/list-single.txt" '^Title +Media Type +Catalog # +On Loan\?$' "list header line"
assert_line "$LOGS/list-single.txt" '^_{86}$' "list header underline"
assert_line "$LOGS/list-single.txt" '^Harbour Lights +Book +B-001 +NO$' "list line of record 2"
assert_line "$LOGS/list-single.txt" '^Quiet Rivers +Audio CD +C-002 +NO$' "list line of record 3"
assert_line "$LOGS/list-single.txt" '^Copper Kettle +Book +YES$' "list line of record 4"
W=$LOGS/list-single.words
for word in "Title:1" "Media:42" "Catalog:63" "On:79" "Harbour:1" "Book:42" "B-001:63" "C-002:63" "NO:82" "YES:81"; do
  assert_column "$W" "${word%%:*}" "${word##*:}" "single-line list ${word%%:*}"
done

# --- the list, multi-line with page breaks ---------------------------------------

# The dialog opens with the focus in the title box: five Tabs reach the style
# buttons, Down chooses CUSTOM MULTI-LINE and shows the fields. Tab then goes
# Print, Preview, Cancel, the field boxes in their order (Title is ticked), the
# page-break box and the records-per-page list.
keys "$list" alt+o p
wait_window "$app" '^Print List$'
list_dialog=$WID
keys "$list_dialog" Tab Tab Tab Tab Tab Down
keys "$list_dialog" Tab Tab Tab Tab Tab space        # Artist(s)
keys "$list_dialog" Tab Tab space                    # Media Type
keys "$list_dialog" Tab Tab Tab Tab Tab Tab Tab Tab Tab space  # Value $
keys "$list_dialog" Tab Tab Tab Tab space            # Notes
keys "$list_dialog" Tab space Tab Up                 # a page break after every 2
screenshot "$list_dialog" "$LOGS/list-multi-dialog.png"
preview "$list_dialog" list-multi
keys "$list_dialog" alt+p
print_to_pdf "$LOGS/list-multi.pdf"
assert_fonts "$LOGS/list-multi.pdf" yes
wait_window_gone "$list_dialog"

assert_pages "$LOGS/list-multi.pdf" 2
pdf_text "$LOGS/list-multi.pdf" >"$LOGS/list-multi.txt"
pdf_words "$LOGS/list-multi.pdf" 10 0.5 >"$LOGS/list-multi.words"
T=$LOGS/list-multi.txt
assert_line "$T" '^Media List$' "multi-line title"
assert_eq 2 "$(grep -c -E '^Page +[12]$' "$T")" "multi-line page headers"
assert_line "$T" '^TITLE: +Harbour Lights$' "multi-line title of record 2"
assert_line "$T" '^ARTIST\(S\): +Ann Lee$' "multi-line artist of record 2"
assert_line "$T" '^MEDIA TYPE: +Audio CD$' "multi-line media type of record 3"
assert_line "$T" '^VALUE \$: +12\.5$' "multi-line value of record 2"
assert_line "$T" '^VALUE \$: +9\.99$' "multi-line value of record 3"
assert_line "$T" '^NOTES:$' "multi-line notes label"
assert_line "$T" '^A keeper on a rocky coast' "multi-line note's first line"
assert_line "$T" 'year after year\.$' "multi-line note's last line"
assert_line "$T" '^ARTIST\(S\): +Zoë Ash$' "multi-line artist of record 4"
# A line break in a note (CR LF as stored) is one break: nothing printed for
# it, no empty line.
assert_eq $'Side one: rain.\nSide two: snow.' \
  "$(awk '/^TITLE: +Quiet Rivers$/ { mine = 1 } mine && /^NOTES:$/ { on = 1; next } on && /^_+$/ { exit } on' "$T")" \
  "multi-line two-line note of record 3"
# The note is wrapped between words, no line past 80 characters.
long=$(awk 'length($0) > 80' "$T")
[ -z "$long" ] || fail "multi-line lines longer than 80 characters: $long"
note_text=$(awk '/^TITLE: +Harbour Lights$/ { mine = 1 } mine && /^NOTES:$/ { on = 1; next }
                 on && /^_+$/ { exit } on' "$T" | tr '\n' ' ' | sed 's/ *$//')
assert_eq "$NOTE" "$note_text" "multi-line note, its lines joined"
# Page 1 holds records 1 and 2, page 2 records 3 and 4; each page starts with
# its header.
W=$LOGS/list-multi.words
assert_eq "1 2" "$(awk '$4 == "Page" { printf "%s%s", sep, $1; sep = " " }' "$W")" "pages of the Page headers"
assert_eq "1" "$(awk '$4 == "Harbour" { print $1 }' "$W")" "page of record 2"
assert_eq "2 2" "$(awk '$4 == "Quiet" || $4 == "Copper" { printf "%s%s", sep, $1; sep = " " }' "$W")" "page of records 3 and 4"
# "Page " and the page number with a leading space; the label, a colon, two
# spaces and the value; a number with its leading space.
for word in "Page:1" "1:7" "2:7" "Harbour:9" "Quiet:9" "Ann:13" "Audio:14" "12.5:12" "9.99:12" "A:1"; do
  assert_column "$W" "${word%%:*}" "${word##*:}" "multi-line ${word%%:*}"
done

# --- labels -------------------------------------------------------------------

# The label dialog opens on its initial values (no ZORLABEL.CFG yet, and
# opening it makes none) with the focus on Line 1; ten Tabs reach Columns,
# where Down chooses "Double".
keys "$list" alt+o l
wait_window "$app" '^Vantrel$' "$main"
label_dialog=$WID
[ -e ZORLABEL.CFG ] && fail "ZORLABEL.CFG made by opening the label dialog"
keys "$label_dialog" Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Down
screenshot "$label_dialog" "$LOGS/label-dialog.png"
preview "$label_dialog" labels
[ -e ZORLABEL.CFG ] && fail "ZORLABEL.CFG written by the preview"
keys "$label_dialog" alt+p
print_to_pdf "$LOGS/labels.pdf"
assert_fonts "$LOGS/labels.pdf" no
wait_window_gone "$label_dialog"

# Saved before the print: twelve 16-bit numbers, Tractor Feed (1), Double
# (1), 8 rows (index 7), 5 from the left, 5 from the top, 2 between rows, 5
# between columns, 30 characters, lines Title, Artist, Catalog Number (1, 2,
# 3), font 8.
printf '\x01\x00\x01\x00\x07\x00\x05\x00\x05\x00\x02\x00\x05\x00\x1e\x00\x01\x00\x02\x00\x03\x00\x08\x00' \
  >"$LOGS/ZORLABEL.expected"
assert_same_bytes "$LOGS/ZORLABEL.expected" ZORLABEL.CFG

# Two across, from the paper's corner: 5 spaces, 30 characters, 5 spaces, 30
# characters; record 1 (no title) is the first label, so Harbour Lights stands
# in the second column of the first row, Quiet Rivers and Copper Kettle make
# the second row.
assert_pages "$LOGS/labels.pdf" 1
assert_pdf_title "$LOGS/labels.pdf" "Labels"
pdf_text "$LOGS/labels.pdf" >"$LOGS/labels.txt"
pdf_words "$LOGS/labels.pdf" 8 0 >"$LOGS/labels.words"
T=$LOGS/labels.txt
assert_line "$T" '^ *Harbour Lights$' "labels row 1 line 1"
assert_line "$T" '^ *Ann Lee$' "labels row 1 line 2"
assert_line "$T" '^ *B-001$' "labels row 1 line 3"
assert_line "$T" '^ *Quiet Rivers +Copper Kettle$' "labels row 2 line 1"
assert_line "$T" '^ *The Wells +Zoë Ash$' "labels row 2 line 2"
assert_line "$T" '^ *C-002$' "labels row 2 line 3"
W=$LOGS/labels.words
for word in "Harbour:41" "Ann:41" "B-001:41" "Quiet:6" "Copper:41" "The:6" "Zoë:41" "C-002:6"; do
  assert_column "$W" "${word%%:*}" "${word##*:}" "label ${word%%:*}"
done
assert_eq "1 2 3 4 5 6" "$(awk '{ print $2 }' "$W" | uniq | tr '\n' ' ' | sed 's/ $//')" "label lines holding words"
# Line feeds: 5 empty lines above the first row and 2 between the rows.
label_y() {  # WORD
  pdftotext -bbox "$LOGS/labels.pdf" - | sed -n "s/.*yMin=\"\([0-9.]*\)\".*>$1<.*/\1/p" | head -n1
}
spacing=$(awk -v a="$(label_y Harbour)" -v b="$(label_y Ann)" -v c="$(label_y B-001)" -v d="$(label_y Quiet)" '
  BEGIN { step = b - a; printf "%.1f %.1f %.1f", a / step, (c - b) / step, (d - c) / step }')
assert_eq "5.0 1.0 3.0" "$spacing" "label lines from the top, between lines, between rows (in lines)"

keys "$list" alt+o x
wait_window "$app" '^Vantrel$'

keys "$main" F12
wait_exit "$app"

# Nothing else written where the program runs (the previews make no files; the
# window's place is kept at the end),
# and nothing said on its output about painting or printing.
assert_eq "RECORDS.ZOR SAMPLES.ZOR ZOR.CFG ZORLABEL.CFG category.lst media.lst vantrel-desktop.cfg" "$(ls | tr '\n' ' ' | sed 's/ $//')" "files in the program's directory"
if grep -i -E 'QPainter|QPrint|paint device|Pdf' "$LOGS"/vantrel-*.log; then
  fail "the program warned about painting or printing"
fi
