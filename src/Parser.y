%require "3.7"
/* Our own skeleton (src/ParseEngine.m4): the automaton of bison's C skeleton, step for step, with its
   tables unfolded into one read a step and without the error recovery this grammar has no use for. */
%skeleton "./ParseEngine.m4"
%define api.pure full
%expect 0
/* The scanner's token numbers are the parser's own symbol numbers: no translation per token. */
%define api.token.raw

/* The scanner is asked for a token only where the grammar needs one (default reductions),
   which is what places a symbol term just after the token that follows it. */
%define lr.default-reduction most

%parse-param {PelorinParser::ParseLists& lists}
/* yylex sees the parse stack so that it can bound it. */
%lex-param {yybottom} {yysp} {lists}

%code requires {
#include "ASTCmd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PelorinParser {
using OptionPair = std::pair<std::string, std::string>;
using CmdList = std::vector<std::unique_ptr<ASTCmd>>;

class ParseLists;

/// A token's text, kept by the scanner until the next parse begins. Plain data, so that the
/// parse stack moves its values without a switch over their kinds.
struct TextRef {
    const char* Data;
    std::size_t Size;

    operator std::string_view() const { return {Data, Size}; }
    std::string Str() const { return {Data, Size}; }
};

/// A symbol with the position just after it, for a node that is built only later.
struct LocatedText {
    TextRef Text;
    int32_t Line;
    int32_t Col;

    SourceLocation Location() const { return {Line, Col}; }
};
}
}

%code {
#include "GrammarActions.h"
#include "Parser.h"
#include "SymbolTable.h"

#include <cstring>
#include <exception>
#include <new>

// The skeleton's parser and its actions sit outside any namespace.
using namespace PelorinParser;

// The skeleton's own bound on its stack lies beyond ours, which thus always ends a parse first.
#define YYMAXDEPTH (2 * kMaxParseStackEntries)
// Nesting that fills the stack ends the parse at the next token read, before the token is scanned.
#define YYDEPTH_LIMIT kMaxParseStackEntries
#define YYDEPTH_LIMIT_REACHED() DepthLimitReached(lists)

// No exception may leave the skeleton's frame, whose locals alone know where the stack ends: the
// nodes on it would leak. An action that fails keeps its exception for yyparse to rethrow and
// aborts the parse, which frees the stack (%destructor). It has taken its own nodes (Take) before
// anything in it can throw, as the skeleton frees no symbol of the rule whose action aborts.
#define GUARDED(...) \
    try { \
        __VA_ARGS__ \
    } catch (...) { \
        lists.Failure = std::current_exception(); \
        YYABORT; \
    }

// The scanner, compiled at the end of this file. It and yylex are inlined into the parse loop:
// a call per token, with its saving and restoring of registers, cost more than the rest of yylex.
static int ScanNextToken(TextRef* tokenText);

// The parse stack's entry type is the skeleton's own, declared after this.
template <class Entry>
static inline __attribute__((always_inline)) int yylex(YYSTYPE* value, const Entry* bottom, const Entry* top, ParseLists& lists);
static int DepthLimitReached(ParseLists& lists);
static void yyerror(ParseLists& lists, const char* message);
}

/* Nodes travel on the parse stack as raw pointers that the stack owns until an action takes
   them (Take) or returns them as its own value: a stack of plain values costs a fraction of
   one of variants. Bison frees what a failed parse leaves on the stack (%destructor); an action
   takes its pointers into unique_ptrs before anything in it can throw. The items of lists
   wait in ParseLists, which owns them, and the stack holds where each list begins. */
%union {
    PelorinParser::TextRef text;
    std::size_t list;
    PelorinParser::Program* program;
    PelorinParser::ASTCmd* cmd;
    PelorinParser::SortExpr* sort;
    PelorinParser::ArgSortPair* arg;
    PelorinParser::Literal* literal;
    PelorinParser::Term* term;
    PelorinParser::LetBindingTerm* letBinding;
    PelorinParser::GTerm* gterm;
    PelorinParser::LetBindingGTerm* letGBinding;
    PelorinParser::NTDef* ntDef;
}

/* The lookahead's value is a text from the first token on; tokens without a text leave it as is. */
%initial-action {
    yylval.text = TextRef{nullptr, 0};
    GUARDED(StartScanner();)
}

%destructor { delete $$; } <program> <cmd> <sort> <arg> <literal> <term> <letBinding> <gterm> <letGBinding> <ntDef>

%token TK_END 0
%token TK_DEFINE_SORT TK_DEFINE_FUN TK_DECLARE_FUN TK_SET_OPTIONS TK_CHECK_SYNTH TK_DECLARE_VAR
%token TK_DECLARE_PRIMED_VAR TK_SYNTH_FUN TK_SYNTH_INV TK_SET_LOGIC TK_CONSTRAINT TK_INV_CONSTRAINT
%token TK_LPAREN TK_RPAREN TK_UNDERSCORE
%token TK_BITVEC TK_ARRAY TK_INT TK_STRING TK_BOOL TK_ENUM TK_REAL
%token TK_CONSTANT TK_VARIABLE TK_INPUT_VARIABLE TK_LOCAL_VARIABLE TK_LET TK_DOUBLE_COLON
%token <text> TK_BOOL_LITERAL TK_INT_LITERAL TK_STRING_LITERAL TK_REAL_LITERAL TK_BV_LITERAL TK_SYMBOL
/* A character that begins no token; no rule accepts it. */
%token TK_BAD_CHAR

%type <program> program
%type <list> command_list
%type <cmd> command set_logic_cmd define_fun_cmd declare_fun_cmd synth_fun_cmd
%type <cmd> synth_inv_cmd check_synth_cmd constraint_cmd inv_constraint_cmd
%type <cmd> define_sort_cmd set_options_cmd declare_var_cmd declare_primed_var_cmd
%type <text> int_const option_value
%type <list> symbol_list enum_cons_list
%type <list> option_list option_pairs
%type <sort> sort keyword_sort
%type <list> sort_list
%type <arg> arg_pair
%type <list> arg_list arg_pairs
%type <literal> plain_literal enum_literal
%type <term> term unnamed_term let_term
%type <list> bound_symbol enum_tail
%type <letBinding> let_binding
%type <list> let_bindings
%type <list> term_list
%type <gterm> gterm let_gterm
%type <letGBinding> let_gbinding
%type <list> let_gbindings
%type <list> gterm_args gterm_list
%type <ntDef> nt_def
%type <list> nt_defs

%start input

%%

input
    : program { TheProgram = Take($1); }
    | %empty { GUARDED(TheProgram = std::make_unique<Program>(CmdList());) }
    ;

program
    : set_logic_cmd command_list { GUARDED(
          auto logic = Take($1);
          CmdList cmds;
          cmds.reserve(lists.Cmds.CountFrom($2) + 1);
          cmds.push_back(std::move(logic));
          lists.Cmds.CloseInto($2, cmds);
          $$ = std::make_unique<Program>(std::move(cmds)).release();
      ) }
    | command_list { GUARDED($$ = std::make_unique<Program>(lists.Cmds.Close($1)).release();) }
    ;

command_list
    : command_list command { GUARDED($$ = $1; lists.Cmds.Add(Take($2));) }
    | command { GUARDED($$ = lists.Cmds.Open(); lists.Cmds.Add(Take($1));) }
    ;

command
    : define_fun_cmd { $$ = $1; }
    | declare_fun_cmd { $$ = $1; }
    | synth_fun_cmd { $$ = $1; }
    | synth_inv_cmd { $$ = $1; }
    | check_synth_cmd { $$ = $1; }
    | constraint_cmd { $$ = $1; }
    | inv_constraint_cmd { $$ = $1; }
    | define_sort_cmd { $$ = $1; }
    | set_options_cmd { $$ = $1; }
    | declare_var_cmd { $$ = $1; }
    | declare_primed_var_cmd { $$ = $1; }
    ;

/* Commands: each is located just after its closing parenthesis. */

set_logic_cmd
    : TK_LPAREN TK_SET_LOGIC TK_SYMBOL TK_RPAREN { GUARDED(
          CheckLogic($3);
          $$ = std::make_unique<SetLogicCmd>(Here(), $3).release();
      ) }
    ;

declare_var_cmd
    : TK_LPAREN TK_DECLARE_VAR TK_SYMBOL sort TK_RPAREN { GUARDED(
          $$ = std::make_unique<VarDeclCmd>(Here(), $3, Take($4)).release();
      ) }
    ;

declare_primed_var_cmd
    : TK_LPAREN TK_DECLARE_PRIMED_VAR TK_SYMBOL sort TK_RPAREN { GUARDED(
          $$ = std::make_unique<PrimedVarDeclCmd>(Here(), $3, Take($4)).release();
      ) }
    ;

define_sort_cmd
    : TK_LPAREN TK_DEFINE_SORT TK_SYMBOL sort TK_RPAREN { GUARDED(
          auto sort = Take($4);
          if (sort->Kind == SORTKIND_ENUM) {
              static_cast<EnumSortExpr&>(*sort).EnumSortName = $3.Str();
          }
          $$ = std::make_unique<SortDefCmd>(Here(), $3, std::move(sort)).release();
      ) }
    ;

set_options_cmd
    : TK_LPAREN TK_SET_OPTIONS option_list TK_RPAREN { GUARDED(
          $$ = std::make_unique<SetOptsCmd>(Here(), lists.Options.Close($3)).release();
      ) }
    ;

option_list
    : TK_LPAREN option_pairs TK_RPAREN { $$ = $2; }
    ;

option_pairs
    : option_pairs option_pair { $$ = $1; }
    | option_pair { $$ = lists.Options.Open() - 1; }
    ;

/* Goes straight to its list: options never nest. */
option_pair
    : TK_LPAREN TK_SYMBOL option_value TK_RPAREN { GUARDED(lists.Options.Add(OptionPair($2.Str(), $3.Str()));) }
    ;

/* Reduced before the next token is read, so the report names the offending string. */
option_value
    : TK_STRING_LITERAL { GUARDED(
          if (!IsOptionValue($1)) {
              ReportSyntaxError();
          }
          $$ = TextRef{$1.Data + 1, $1.Size - 2};
      ) }
    ;

define_fun_cmd
    : TK_LPAREN TK_DEFINE_FUN TK_SYMBOL arg_list sort term TK_RPAREN { GUARDED(
          auto sort = Take($5);
          auto def = Take($6);
          $$ = std::make_unique<FunDefCmd>(Here(), $3, lists.Args.Close($4), std::move(sort), std::move(def),
                                           nullptr).release();
      ) }
    ;

declare_fun_cmd
    : TK_LPAREN TK_DECLARE_FUN TK_SYMBOL TK_LPAREN sort_list TK_RPAREN sort TK_RPAREN { GUARDED(
          auto sort = Take($7);
          $$ = std::make_unique<FunDeclCmd>(Here(), $3, lists.Sorts.Close($5), std::move(sort)).release();
      ) }
    ;

check_synth_cmd
    : TK_LPAREN TK_CHECK_SYNTH TK_RPAREN { GUARDED($$ = std::make_unique<CheckSynthCmd>(Here()).release();) }
    ;

constraint_cmd
    : TK_LPAREN TK_CONSTRAINT term TK_RPAREN { GUARDED(
          $$ = std::make_unique<ConstraintCmd>(Here(), Take($3)).release();
      ) }
    ;

inv_constraint_cmd
    : TK_LPAREN TK_INV_CONSTRAINT TK_SYMBOL TK_SYMBOL TK_SYMBOL TK_SYMBOL TK_RPAREN { GUARDED(
          $$ = std::make_unique<InvConstraintCmd>(Here(), $3, $4, $5, $6).release();
      ) }
    ;

synth_fun_cmd
    : TK_LPAREN TK_SYNTH_FUN TK_SYMBOL arg_list sort TK_LPAREN nt_defs TK_RPAREN TK_RPAREN { GUARDED(
          auto sort = Take($5);
          auto args = lists.Args.Close($4);
          $$ = std::make_unique<SynthFunCmd>(Here(), $3, std::move(args), std::move(sort), lists.NTDefs.Close($7),
                                             std::make_unique<SymbolTableScope>()).release();
      ) }
    | TK_LPAREN TK_SYNTH_FUN TK_SYMBOL arg_list sort TK_RPAREN { GUARDED(
          auto sort = Take($5);
          $$ = std::make_unique<SynthFunCmd>(Here(), $3, lists.Args.Close($4), std::move(sort), Grammar(),
                                             std::make_unique<SymbolTableScope>()).release();
      ) }
    ;

synth_inv_cmd
    : TK_LPAREN TK_SYNTH_INV TK_SYMBOL arg_list TK_LPAREN nt_defs TK_RPAREN TK_RPAREN { GUARDED(
          auto args = lists.Args.Close($4);
          $$ = std::make_unique<SynthInvCmd>(Here(), $3, std::move(args), lists.NTDefs.Close($6),
                                             std::make_unique<SymbolTableScope>()).release();
      ) }
    | TK_LPAREN TK_SYNTH_INV TK_SYMBOL arg_list TK_RPAREN { GUARDED(
          $$ = std::make_unique<SynthInvCmd>(Here(), $3, lists.Args.Close($4), Grammar(),
                                             std::make_unique<SymbolTableScope>()).release();
      ) }
    ;

/* Symbols, sorts and argument lists. */

sort
    : keyword_sort { $$ = $1; }
    | TK_SYMBOL { GUARDED($$ = std::make_unique<NamedSortExpr>(Here(), $1).release();) }
    ;

/* The sorts that do not begin with a symbol. */
keyword_sort
    : TK_LPAREN TK_UNDERSCORE TK_BITVEC int_const TK_RPAREN { GUARDED($$ = MakeBVSort($4).release();) }
    /* The version-1 spelling, written by most bit-vector benchmarks and by solvers. */
    | TK_LPAREN TK_BITVEC int_const TK_RPAREN { GUARDED($$ = MakeBVSort($3).release();) }
    | TK_INT { GUARDED($$ = std::make_unique<IntSortExpr>(Here()).release();) }
    | TK_BOOL { GUARDED($$ = std::make_unique<BoolSortExpr>(Here()).release();) }
    | TK_REAL { GUARDED($$ = std::make_unique<RealSortExpr>(Here()).release();) }
    | TK_STRING { GUARDED($$ = std::make_unique<StringSortExpr>(Here()).release();) }
    | TK_LPAREN TK_ENUM enum_cons_list TK_RPAREN { GUARDED(
          $$ = std::make_unique<EnumSortExpr>(Here(), lists.Symbols.Close($3)).release();
      ) }
    | TK_LPAREN TK_ARRAY sort sort TK_RPAREN { GUARDED(
          auto domain = Take($3);
          auto range = Take($4);
          $$ = std::make_unique<ArraySortExpr>(Here(), std::move(domain), std::move(range)).release();
      ) }
    ;

enum_cons_list
    : TK_LPAREN symbol_list TK_RPAREN { $$ = $2; }
    ;

symbol_list
    : symbol_list TK_SYMBOL { GUARDED($$ = $1; lists.Symbols.Add($2.Str());) }
    | TK_SYMBOL { GUARDED($$ = lists.Symbols.Open(); lists.Symbols.Add($1.Str());) }
    ;

sort_list
    : sort_list sort { GUARDED($$ = $1; lists.Sorts.Add(Take($2));) }
    | %empty { $$ = lists.Sorts.Open(); }
    ;

arg_list
    : TK_LPAREN arg_pairs TK_RPAREN { $$ = $2; }
    ;

arg_pairs
    : arg_pairs arg_pair { GUARDED($$ = $1; lists.Args.Add(Take($2));) }
    | %empty { $$ = lists.Args.Open(); }
    ;

arg_pair
    : TK_LPAREN TK_SYMBOL sort TK_RPAREN { GUARDED(
          auto sort = Take($3);
          $$ = std::make_unique<ArgSortPair>(Here(), $2, std::move(sort)).release();
      ) }
    ;

/* Literals. */

int_const : TK_INT_LITERAL { $$ = $1; } ;

enum_literal : TK_SYMBOL TK_DOUBLE_COLON TK_SYMBOL { GUARDED($$ = MakeEnumLiteral($1, $3, Here()).release();) } ;

/* The literals that do not begin with a symbol. */
plain_literal
    : TK_INT_LITERAL { GUARDED($$ = MakeLiteral(TK_INT_LITERAL, $1).release();) }
    | TK_BOOL_LITERAL { GUARDED($$ = MakeLiteral(TK_BOOL_LITERAL, $1).release();) }
    | TK_BV_LITERAL { GUARDED($$ = MakeLiteral(TK_BV_LITERAL, $1).release();) }
    | TK_REAL_LITERAL { GUARDED($$ = MakeLiteral(TK_REAL_LITERAL, $1).release();) }
    | TK_STRING_LITERAL { GUARDED($$ = MakeLiteral(TK_STRING_LITERAL, $1).release();) }
    ;

/* Terms. */

/* The forms of unnamed_term come first, spelled out again rather than reduced through it: most
   tokens of a large file are terms, and each reduction costs. */
term
    : TK_LPAREN TK_SYMBOL term_list TK_RPAREN { GUARDED(
          $$ = lists.Terms.CloseIntoApplication($3, Here(), $2).release();
      ) }
    | plain_literal { GUARDED($$ = std::make_unique<LiteralTerm>(Here(), Take($1)).release();) }
    | let_term { $$ = $1; }
    /* Reduced only once the next token shows that no "::" follows. */
    | TK_SYMBOL { GUARDED($$ = std::make_unique<SymbolTerm>(Here(), $1).release();) }
    | enum_literal { GUARDED($$ = std::make_unique<LiteralTerm>(Here(), Take($1)).release();) }
    ;

/* The terms that do not begin with a symbol. */
unnamed_term
    : TK_LPAREN TK_SYMBOL term_list TK_RPAREN { GUARDED(
          $$ = lists.Terms.CloseIntoApplication($3, Here(), $2).release();
      ) }
    | plain_literal { GUARDED($$ = std::make_unique<LiteralTerm>(Here(), Take($1)).release();) }
    | let_term { $$ = $1; }
    ;

let_term
    : TK_LPAREN TK_LET TK_LPAREN let_bindings TK_RPAREN term TK_RPAREN { GUARDED(
          auto body = Take($6);
          $$ = std::make_unique<LetTerm>(Here(), lists.LetBindings.Close($4), std::move(body),
                                         std::make_unique<SymbolTableScope>()).release();
      ) }
    ;

let_bindings
    : let_bindings let_binding { GUARDED($$ = $1; lists.LetBindings.Add(Take($2));) }
    | let_binding { GUARDED($$ = lists.LetBindings.Open(); lists.LetBindings.Add(Take($1));) }
    ;

/* A binding may leave out its sort, as SMT-LIB and the solvers write it; the checker then gives it the
   sort of its term. Whether a symbol after the name is the sort or the term shows only at the token
   after it, so the symbol keeps its own position for the sort it may turn out to be. */
let_binding
    : TK_LPAREN TK_SYMBOL keyword_sort term TK_RPAREN { GUARDED(
          auto sort = Take($3);
          auto bound = Take($4);
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, std::move(sort), std::move(bound)).release();
      ) }
    | TK_LPAREN TK_SYMBOL bound_symbol term TK_RPAREN { GUARDED(
          auto bound = Take($4);
          const LocatedText symbol = lists.TakeLocated($3);
          auto sort = std::make_unique<NamedSortExpr>(symbol.Location(), symbol.Text);
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, std::move(sort), std::move(bound)).release();
      ) }
    | TK_LPAREN TK_SYMBOL bound_symbol TK_RPAREN { GUARDED(
          auto bound = std::make_unique<SymbolTerm>(Here(), lists.TakeLocated($3).Text);
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr, std::move(bound)).release();
      ) }
    | TK_LPAREN TK_SYMBOL bound_symbol enum_tail TK_RPAREN { GUARDED(
          const LocatedText constructor = lists.TakeLocated($4);
          const LocatedText sortName = lists.TakeLocated($3);
          auto literal = MakeEnumLiteral(sortName.Text, constructor.Text, constructor.Location());
          auto bound = std::make_unique<LiteralTerm>(constructor.Location(), std::move(literal));
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr, std::move(bound)).release();
      ) }
    | TK_LPAREN TK_SYMBOL unnamed_term TK_RPAREN { GUARDED(
          auto bound = Take($3);
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr, std::move(bound)).release();
      ) }
    ;

bound_symbol
    : TK_SYMBOL { GUARDED($$ = lists.KeepLocated($1, Here());) }
    ;

enum_tail
    : TK_DOUBLE_COLON TK_SYMBOL { GUARDED($$ = lists.KeepLocated($2, Here());) }
    ;

/* The items of a list are the forms of term spelled out again rather than reduced through it:
   most terms of a large file are arguments, and each reduction costs. */
term_list
    : term_list TK_LPAREN TK_SYMBOL term_list TK_RPAREN {
          GUARDED($$ = $1; lists.Terms.AddApplication($4, Here(), $3);)
      }
    | term_list TK_INT_LITERAL { GUARDED($$ = $1; lists.Terms.Add(MakeLiteralTerm(TK_INT_LITERAL, $2));) }
    | term_list TK_BOOL_LITERAL { GUARDED($$ = $1; lists.Terms.Add(MakeLiteralTerm(TK_BOOL_LITERAL, $2));) }
    | term_list TK_BV_LITERAL { GUARDED($$ = $1; lists.Terms.Add(MakeLiteralTerm(TK_BV_LITERAL, $2));) }
    | term_list TK_REAL_LITERAL { GUARDED($$ = $1; lists.Terms.Add(MakeLiteralTerm(TK_REAL_LITERAL, $2));) }
    | term_list TK_STRING_LITERAL { GUARDED($$ = $1; lists.Terms.Add(MakeLiteralTerm(TK_STRING_LITERAL, $2));) }
    | term_list let_term { GUARDED($$ = $1; lists.Terms.Add(Take($2));) }
    /* Reduced only once the next token shows that no "::" follows. */
    | term_list TK_SYMBOL { GUARDED($$ = $1; lists.Terms.Add(std::make_unique<SymbolTerm>(Here(), $2));) }
    | term_list enum_literal {
          GUARDED($$ = $1; lists.Terms.Add(std::make_unique<LiteralTerm>(Here(), Take($2)));)
      }
    | %empty { $$ = lists.Terms.Open(); }
    ;

/* Synthesis grammars. */

nt_defs
    : nt_defs nt_def { GUARDED($$ = $1; lists.NTDefs.Add(Take($2));) }
    | nt_def { GUARDED($$ = lists.NTDefs.Open(); lists.NTDefs.Add(Take($1));) }
    ;

nt_def
    : TK_LPAREN TK_SYMBOL sort TK_LPAREN gterm_list TK_RPAREN TK_RPAREN { GUARDED(
          auto sort = Take($3);
          $$ = std::make_unique<NTDef>(Here(), $2, std::move(sort), lists.GTerms.Close($5)).release();
      ) }
    ;

gterm_list
    : gterm_list gterm { GUARDED($$ = $1; lists.GTerms.Add(Take($2));) }
    | gterm { GUARDED($$ = lists.GTerms.Open(); lists.GTerms.Add(Take($1));) }
    ;

gterm
    /* Reduced only once the next token shows that no "::" follows. */
    : TK_SYMBOL { GUARDED($$ = std::make_unique<SymbolGTerm>(Here(), $1).release();) }
    | plain_literal { GUARDED($$ = std::make_unique<LiteralGTerm>(Here(), Take($1)).release();) }
    | enum_literal { GUARDED($$ = std::make_unique<LiteralGTerm>(Here(), Take($1)).release();) }
    | TK_LPAREN TK_SYMBOL gterm_args TK_RPAREN { GUARDED(
          $$ = std::make_unique<FunGTerm>(Here(), $2, lists.GTerms.Close($3)).release();
      ) }
    | TK_LPAREN TK_CONSTANT sort TK_RPAREN { GUARDED($$ = std::make_unique<ConstantGTerm>(Here(), Take($3)).release();) }
    | TK_LPAREN TK_VARIABLE sort TK_RPAREN { GUARDED(
          $$ = std::make_unique<VariableGTerm>(Here(), Take($3), VARKIND_ANY).release();
      ) }
    | TK_LPAREN TK_INPUT_VARIABLE sort TK_RPAREN { GUARDED(
          $$ = std::make_unique<VariableGTerm>(Here(), Take($3), VARKIND_INPUT).release();
      ) }
    | TK_LPAREN TK_LOCAL_VARIABLE sort TK_RPAREN { GUARDED(
          $$ = std::make_unique<VariableGTerm>(Here(), Take($3), VARKIND_LOCAL).release();
      ) }
    | let_gterm { $$ = $1; }
    ;

let_gterm
    : TK_LPAREN TK_LET TK_LPAREN let_gbindings TK_RPAREN gterm TK_RPAREN { GUARDED(
          auto body = Take($6);
          $$ = std::make_unique<LetGTerm>(Here(), lists.LetGBindings.Close($4), std::move(body),
                                          std::make_unique<SymbolTableScope>()).release();
      ) }
    ;

let_gbindings
    : let_gbindings let_gbinding { GUARDED($$ = $1; lists.LetGBindings.Add(Take($2));) }
    | let_gbinding { GUARDED($$ = lists.LetGBindings.Open(); lists.LetGBindings.Add(Take($1));) }
    ;

let_gbinding
    : TK_LPAREN TK_SYMBOL sort gterm TK_RPAREN { GUARDED(
          auto sort = Take($3);
          auto bound = Take($4);
          $$ = std::make_unique<LetBindingGTerm>(Here(), $2, std::move(sort), std::move(bound)).release();
      ) }
    ;

gterm_args
    : gterm_args gterm { GUARDED($$ = $1; lists.GTerms.Add(Take($2));) }
    | %empty { $$ = lists.GTerms.Open(); }
    ;

%%

/// An array sort still open has its "Array" keyword on the stack.
static bool ArrayNestingFull(const yyentry* bottom, const yyentry* top) {
    int open = 0;
    for (const yyentry* entry = bottom; entry <= top; ++entry) {
        if (YY_ACCESSING_SYMBOL(entry->yystate) == YYSYMBOL_TK_ARRAY && ++open >= kMaxArrayNesting) {
            return true;
        }
    }
    return false;
}

/// In place of a token read with the stack full: the report of the last token read, then the
/// end of the parse as the scanner's own error token makes it. The stack grows with nesting only,
/// by a few entries per token at most, so checking it at every read keeps it within the limit.
static int DepthLimitReached(ParseLists& lists) {
    try {
        ReportSyntaxError();
    } catch (...) {
        lists.Failure = std::current_exception();
    }
    return YYerror;
}

/// The parser's token source. A failure here ends the parse as the scanner's own error token does,
/// without a report of its own.
template <class Entry>
static inline __attribute__((always_inline)) int yylex(YYSTYPE* value, const Entry* bottom, const Entry* top, ParseLists& lists) {
    try {
        // Tokens without a text of their own leave the last one, never read: the value is the
        // lookahead's, which the parser keeps from token to token.
        const int kind = ScanNextToken(&value->text);
        if (kind == TK_ARRAY && ArrayNestingFull(bottom, top)) {
            ReportSyntaxError();
        }
        return kind;
    } catch (...) {
        lists.Failure = std::current_exception();
        return YYerror;
    }
}

/// The report goes out at once; its exit waits until the stack is freed.
static void yyerror(ParseLists& lists, const char* message) {
    // The skeleton's failure to grow its stack, where the stack of the C++ skeleton threw.
    if (std::strcmp(message, "memory exhausted") == 0) {
        lists.Failure = std::make_exception_ptr(std::bad_alloc());
        return;
    }
    try {
        ReportSyntaxError();
    } catch (...) {
        lists.Failure = std::current_exception();
    }
}

namespace PelorinParser {

int yyparse() {
    ParseLists lists;
    const int status = ::yyparse(lists);
    if (lists.Failure) {
        std::rethrow_exception(lists.Failure);
    }
    return status;
}

} // namespace PelorinParser

/* The scanner is compiled here, where the parse loop can have each token without a call. Its
   code, generated, is spared the warnings of ours. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#include "Scanner.cpp"
#pragma GCC diagnostic pop
