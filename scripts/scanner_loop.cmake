# Makes flex's generated scanner (INPUT) into the one compiled (OUTPUT), with changes that flex's
# options cannot ask for:
# - its transition and rule tables are compile-time constants, from which src/Scanner.l makes a
#   table whose entries are the byte offsets of the next state's row, or where a match ends, its
#   rule;
# - the loop that finds the longest match runs on a cursor of its own (ScanLongestMatch in
#   src/Scanner.l), which the compiler keeps in a register however the large function it is
#   inlined into fares, where flex's cursor lives on through each token's action.
# Each text must be found exactly once, so that another flex fails here rather than build a
# scanner that is not the one we test.
#   cmake -DINPUT=flex.cpp -DOUTPUT=Scanner.cpp -P scanner_loop.cmake
file(READ "${INPUT}" text)

function(replace_once from to)
  string(FIND "${text}" "${from}" first)
  string(FIND "${text}" "${from}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${INPUT}: expected exactly once: ${from}")
  endif()
  string(REPLACE "${from}" "${to}" replaced "${text}")
  set(text "${replaced}" PARENT_SCOPE)
endfunction()

replace_once("static const flex_int16_t yy_nxt[][256] ="
             "static constexpr flex_int16_t yy_nxt[][256] =")
replace_once("static const flex_int16_t yy_accept["
             "static constexpr flex_int16_t yy_accept[")
replace_once("while ( (yy_current_state = yy_nxt[yy_current_state][ YY_SC_TO_UI(*yy_cp) ]) > 0 )\n\t\t\t++yy_cp;"
             "yy_current_state = ScanLongestMatch(yy_current_state, yy_cp);\n")
# The entry that ends a match carries its rule (see StopRule in src/Scanner.l); flex's lookup of
# the state's rule stays for the matches that end elsewhere (after a refill or a zero byte).
replace_once("\t\tyy_current_state = -yy_current_state;\n\nyy_find_action:\n\t\tyy_act = yy_accept[yy_current_state];\n"
             "\t\tyy_act = StopRule(yy_current_state);\n\t\tgoto yy_found_action;\n\nyy_find_action:\n\t\tyy_act = yy_accept[yy_current_state];\nyy_found_action:\n")

file(WRITE "${OUTPUT}" "${text}")
