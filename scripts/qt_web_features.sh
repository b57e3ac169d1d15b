# What Qt for the browser is built with, the same for Qt 6.4 (scripts/qt_web.sh)
# and Qt 6.8 (scripts/qt_web68.sh): sourced by both, so that the two builds make
# the same choices. A changed feature builds Qt again from the start.
#
# What is switched off: modules the pupil's program does not use in the
# browser (one copy per page is kept by the page itself, not by a local
# socket), and what no window of the program shows, which is less to
# download. The teacher's check page (norumito-check-web) needs two more
# than the pupils' page: the PDF writer for its day sheet and the calendar
# of its date field. The pupils' program links none of the PDF writer; the
# calendar's code comes into it through Qt's accessibility of widgets
# (0.17 MB of WebAssembly, 57 KB of its gzip download).
features=(
    -DFEATURE_optimize_size=ON
    -DFEATURE_thread=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF
    -DFEATURE_pdf=ON -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF
    -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF -DFEATURE_filedialog=OFF
    -DFEATURE_calendarwidget=ON -DFEATURE_mdiarea=OFF -DFEATURE_wizard=OFF
    -DFEATURE_dockwidget=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF
    -DFEATURE_graphicsview=OFF -DFEATURE_gestures=OFF
)
