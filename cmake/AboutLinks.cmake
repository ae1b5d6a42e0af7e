# The About section's links: the chat channel's and the donation page's addresses and the muted
# labels on their buttons. Their one place is these options; the target "pages" builds the pages
# (scripts/build-ui.sh) with them. Left empty, the buttons stay and the link opener refuses a press.
set(TERMWICK_TELEGRAM_URL "" CACHE STRING "About section: the developer's chat channel, an http or https address")
set(TERMWICK_TELEGRAM_LABEL "" CACHE STRING "About section: the chat channel's handle, shown muted on its button")
set(TERMWICK_DONATE_URL "" CACHE STRING "About section: the donation page, an http or https address")
set(TERMWICK_DONATE_LABEL "" CACHE STRING "About section: the payment service's name, shown muted on its button")

foreach(option TERMWICK_TELEGRAM_URL TERMWICK_DONATE_URL)
    if(${option} AND NOT ${option} MATCHES "^https?://[^ \t]+$")
        message(FATAL_ERROR "${option} must be an http or https address without blanks: ${${option}}")
    endif()
endforeach()

add_custom_target(pages
    COMMAND ${CMAKE_COMMAND} -E env
        TERMWICK_TELEGRAM_URL=${TERMWICK_TELEGRAM_URL}
        TERMWICK_TELEGRAM_LABEL=${TERMWICK_TELEGRAM_LABEL}
        TERMWICK_DONATE_URL=${TERMWICK_DONATE_URL}
        TERMWICK_DONATE_LABEL=${TERMWICK_DONATE_LABEL}
        bash ${PROJECT_SOURCE_DIR}/scripts/build-ui.sh
    COMMENT "Building the pages with the About section's links"
    USES_TERMINAL
    VERBATIM)
