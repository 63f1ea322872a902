# Copies one engine header into the public include folder as a program sees it: without the
# thread-safety annotations (attributes only, so the classes keep their layout) and with the
# threading layer included as the installed cantabo_mutex.h.
#   cmake -DINPUT=src/core/cantabo_engine.h -DOUTPUT=include/cantabo/cantabo_engine.h -P CantaboPublicHeader.cmake
file(READ ${INPUT} text)
string(REPLACE "#include \"cantabo_thread_annotations.h\"\n" "" text "${text}")
string(REPLACE "#include \"cantabo_thread.h\"" "#include \"cantabo_mutex.h\"" text "${text}")
string(REGEX REPLACE
  " ?CANTABO_(CAPABILITY|GUARDED_BY|PT_GUARDED_BY|REQUIRES|EXCLUDES|ACQUIRE|RELEASE|ASSERT_CAPABILITY)\\([^()]*\\)"
  "" text "${text}")
string(REGEX REPLACE " ?CANTABO_(SCOPED_CAPABILITY|NO_THREAD_SAFETY_ANALYSIS|AUDIO_THREAD)([^A-Z_])" "\\2" text "${text}")
# Written only when it changes, so that what includes it is not rebuilt.
file(WRITE ${OUTPUT}.new "${text}")
configure_file(${OUTPUT}.new ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.new)
