# Writes OUTPUT, a C++ source that holds each XML document of INPUT_DIR as a NUL-terminated
# byte array, byte for byte (the CR LF line ends included).
file(WRITE "${OUTPUT}.tmp" "// Generated from stores/apn/*.xml at build time; do not edit.\n\n")
foreach(digit 2 3 4 5 6 7)
    file(READ "${INPUT_DIR}/apns-${digit}xx.xml" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    file(APPEND "${OUTPUT}.tmp" "extern const char kApnDocument${digit}xx[];\nconst char kApnDocument${digit}xx[] = {\n${bytes}0};\n\n")
endforeach()
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
