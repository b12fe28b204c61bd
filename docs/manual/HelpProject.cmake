# Writes the help project of the manual (a .qhp for qhelpgenerator) from its pages, so that a
# new page needs no list kept by hand: the contents are the pages' titles, a folder's pages under
# its index.html, in the order its index page links them (the rest by name); the index has an
# entry for every keyword anchor (id="kw-WORD") and every page's title.
#   cmake -DSOURCE=docs/manual -DOUT=build/.../help -P HelpProject.cmake
# The pages are copied into OUT beside taleweave.qhp, where qhelpgenerator reads them.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DSOURCE=MANUAL-FOLDER -DOUT=FOLDER -P HelpProject.cmake")
endif()

# Text for an XML attribute. The pages' own entities are HTML's, which XML does not know.
function(tw_xml out text)
  string(REPLACE "&nbsp;" "&#160;" text "${text}")
  string(REPLACE "&mdash;" "&#8212;" text "${text}")
  string(REPLACE "&ndash;" "&#8211;" text "${text}")
  string(REPLACE "&rarr;" "&#8594;" text "${text}")
  string(REPLACE "&larr;" "&#8592;" text "${text}")
  string(REPLACE "&hellip;" "&#8230;" text "${text}")
  string(REGEX REPLACE "&([^#a-zA-Z]|$)" "&amp;\\1" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REGEX REPLACE "[\r\n\t ]+" " " text "${text}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(tw_title out page)
  file(READ "${SOURCE}/${page}" html)
  if(html MATCHES "<title>([^<]*)</title>")
    tw_xml(title "${CMAKE_MATCH_1}")
  else()
    set(title "${page}")
  endif()
  set(${out} "${title}" PARENT_SCOPE)
endfunction()

# The pages that `page` links to, in the order of their first link, as paths of the manual.
function(tw_links out page)
  file(READ "${SOURCE}/${page}" html)
  get_filename_component(dir "${page}" DIRECTORY)
  string(REGEX MATCHALL "href=\"[^\"#:]+\\.html" hrefs "${html}")
  set(links)
  foreach(href IN LISTS hrefs)
    string(REGEX REPLACE "^href=\"" "" target "${href}")
    if(dir)
      set(target "${dir}/${target}")
    endif()
    cmake_path(NORMAL_PATH target)
    list(APPEND links "${target}")
  endforeach()
  list(REMOVE_DUPLICATES links)
  set(${out} "${links}" PARENT_SCOPE)
endfunction()

# The pages and folders right inside `dir` ("" for the top), ordered as its index page links
# them, the rest by name.
function(tw_children out dir)
  if(dir)
    set(prefix "${dir}/")
  else()
    set(prefix "")
  endif()
  file(GLOB pages RELATIVE "${SOURCE}" "${SOURCE}/${prefix}*.html")
  list(REMOVE_ITEM pages "${prefix}index.html")
  file(GLOB entries RELATIVE "${SOURCE}" "${SOURCE}/${prefix}*")
  set(folders)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${SOURCE}/${entry}")
      list(APPEND folders "${entry}")
    endif()
  endforeach()
  set(rest ${pages} ${folders})
  list(SORT rest)
  set(ordered)
  if(EXISTS "${SOURCE}/${prefix}index.html")
    tw_links(links "${prefix}index.html")
    foreach(link IN LISTS links)
      foreach(item IN LISTS rest)
        # A folder without an index page stands where a page of it is first linked.
        string(FIND "${link}" "${item}/" inside)
        if(link STREQUAL item OR inside EQUAL 0)
          list(APPEND ordered "${item}")
          list(REMOVE_ITEM rest "${item}")
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} ${ordered} ${rest} PARENT_SCOPE)
endfunction()

# The contents below `dir`, indented by `indent`.
function(tw_sections out dir indent)
  tw_children(children "${dir}")
  set(xml "")
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${SOURCE}/${child}")
      if(EXISTS "${SOURCE}/${child}/index.html")
        tw_sections(inner "${child}" "${indent}  ")
        tw_title(title "${child}/index.html")
        string(APPEND xml "${indent}<section title=\"${title}\" ref=\"${child}/index.html\">\n${inner}${indent}</section>\n")
      else()
        tw_sections(inner "${child}" "${indent}")
        string(APPEND xml "${inner}")
      endif()
    else()
      tw_title(title "${child}")
      string(APPEND xml "${indent}<section title=\"${title}\" ref=\"${child}\"/>\n")
    endif()
  endforeach()
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${SOURCE}/index.html")
  message(FATAL_ERROR "The manual has no start page: ${SOURCE}/index.html")
endif()

# Everything of the manual but the build's own files goes into the help file.
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(FILTER files EXCLUDE REGEX "(^|/)CMakeLists\\.txt$|\\.cmake$|\\.qhcp$")
list(SORT files)

file(REMOVE_RECURSE "${OUT}/manual")
set(file_xml "")
set(keyword_xml "")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  file(COPY "${SOURCE}/${f}" DESTINATION "${OUT}/manual/${dir}")
  string(APPEND file_xml "      <file>${f}</file>\n")
  if(f MATCHES "\\.html$")
    tw_title(title "${f}")
    string(APPEND keyword_xml "      <keyword name=\"${title}\" ref=\"${f}\"/>\n")
    file(READ "${SOURCE}/${f}" html)
    string(REGEX MATCHALL "id=\"kw-[^\"]+\"" anchors "${html}")
    foreach(anchor IN LISTS anchors)
      string(REGEX REPLACE "^id=\"kw-(.*)\"$" "\\1" word "${anchor}")
      tw_xml(word "${word}")
      string(APPEND keyword_xml "      <keyword name=\"${word}\" id=\"kw-${word}\" ref=\"${f}#kw-${word}\"/>\n")
    endforeach()
  endif()
endforeach()

tw_title(start "index.html")
tw_sections(sections "" "        ")
file(WRITE "${OUT}/manual/taleweave.qhp.new"
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<QtHelpProject version=\"1.0\">
  <namespace>org.example.taleweave.manual</namespace>
  <virtualFolder>manual</virtualFolder>
  <filterSection>
    <toc>
      <section title=\"${start}\" ref=\"index.html\">
${sections}      </section>
    </toc>
    <keywords>
${keyword_xml}    </keywords>
    <files>
${file_xml}    </files>
  </filterSection>
</QtHelpProject>
")
file(RENAME "${OUT}/manual/taleweave.qhp.new" "${OUT}/manual/taleweave.qhp")
