# Writes a C++ source that holds the database scripts as string literals, so that the programs
# that create a database do not depend on the source tree at run time.
#   cmake -DOUTPUT=<file.cpp> -DSCHEMA=<schema.sql> -DDEMO=<demo.sql>
#         -DPG_SCHEMA=<schema.sql> -DPG_DEMO=<demo.sql> -P EmbedScripts.cmake
function(embed variable file)
  file(READ "${file}" text)
  string(FIND "${text}" ")sql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the text )sql\" that ends the literal")
  endif()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

embed(schema "${SCHEMA}")
embed(demo "${DEMO}")
embed(pg_schema "${PG_SCHEMA}")
embed(pg_demo "${PG_DEMO}")
file(WRITE "${OUTPUT}.tmp" "// Generated from db/sqlite and db/postgres by EmbedScripts.cmake; do not edit.
#include \"host/DatabaseScripts.h\"

namespace host {

std::string_view SqliteSchemaScript() {
    return R\"sql(${schema})sql\";
}

std::string_view SqliteDemoScript() {
    return R\"sql(${demo})sql\";
}

std::string_view PostgresSchemaScript() {
    return R\"sql(${pg_schema})sql\";
}

std::string_view PostgresDemoScript() {
    return R\"sql(${pg_demo})sql\";
}

}  // namespace host
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
