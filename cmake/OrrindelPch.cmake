# Precompiled headers for the Qt targets: the Qt and standard headers that most of their sources
# include. KIND is "widgets" or "core" (QtCore only).
option(ORRINDEL_PCH "Precompile the Qt and standard library headers of the Qt targets" OFF)
function(orrindel_precompile target kind)
    if(NOT ORRINDEL_PCH)
        return()
    endif()
    set(headers <algorithm> <functional> <map> <memory> <optional> <string> <vector>
        <QObject> <QPointer> <QString> <QTimer>)
    if(kind STREQUAL "widgets")
        list(APPEND headers <QApplication> <QEvent> <QHBoxLayout> <QLabel> <QPainter>
            <QPushButton> <QVBoxLayout> <QWidget>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
