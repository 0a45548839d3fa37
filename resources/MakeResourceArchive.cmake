# Packs the licence text and the pictures into a zip archive; run with -P
# from this folder so that the members keep their relative names.
#   cmake -DOUTPUT=<zip> -P MakeResourceArchive.cmake
file(GLOB_RECURSE pictures RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} LIST_DIRECTORIES false res/*)
list(SORT pictures)
file(ARCHIVE_CREATE OUTPUT ${OUTPUT}.part PATHS licenses.txt ${pictures} FORMAT zip)
file(RENAME ${OUTPUT}.part ${OUTPUT})
