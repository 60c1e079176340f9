# The package's dates (its change log's, the manual pages') are the commit's, so
# that two builds of one commit make the same bytes: SOURCE_DATE_EPOCH where the
# builder sets it, else the time of the commit checked out, else (no history) now.
# string(TIMESTAMP) and the packaging tools read SOURCE_DATE_EPOCH themselves.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -c safe.directory=* log -1 --format=%ct
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(NOT git_failed AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
string(TIMESTAMP VIEWER_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP VIEWER_RELEASE_DATE "%Y-%m-%d" UTC)
