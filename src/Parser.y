%require "3.7"
%language "c++"
%skeleton "lalr1.cc"
%define api.namespace {PelorinParser}
%define api.parser.class {GrammarParser}
%define api.value.type variant
%expect 0

/* The scanner is asked for a token only where the grammar needs one (default reductions),
   which is what places a symbol term just after the token that follows it. */
%define lr.default-reduction most

/* yylex sees the parse stack so that it can bound it (see GrammarActions.h). */
%lex-param {const stack_type& yystack_}

%code requires {
#include "ASTCmd.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PelorinParser {
using OptionPair = std::pair<std::string, std::string>;
using CmdList = std::vector<std::unique_ptr<ASTCmd>>;
using MutableSortUPtr = std::unique_ptr<SortExpr>;

/// A symbol with the position just after it, for a node that is built only later.
struct LocatedSymbol {
    std::string Name;
    SourceLocation Location = SourceLocation::None;
};
}
}

%code {
#include "GrammarActions.h"
#include "Parser.h"
#include "SymbolTable.h"
}

%token TK_END 0
%token TK_DEFINE_SORT TK_DEFINE_FUN TK_DECLARE_FUN TK_SET_OPTIONS TK_CHECK_SYNTH TK_DECLARE_VAR
%token TK_DECLARE_PRIMED_VAR TK_SYNTH_FUN TK_SYNTH_INV TK_SET_LOGIC TK_CONSTRAINT TK_INV_CONSTRAINT
%token TK_LPAREN TK_RPAREN TK_UNDERSCORE
%token TK_BITVEC TK_ARRAY TK_INT TK_STRING TK_BOOL TK_ENUM TK_REAL
%token TK_CONSTANT TK_VARIABLE TK_INPUT_VARIABLE TK_LOCAL_VARIABLE TK_LET TK_DOUBLE_COLON
%token <std::string> TK_BOOL_LITERAL TK_INT_LITERAL TK_STRING_LITERAL TK_REAL_LITERAL TK_BV_LITERAL TK_SYMBOL
/* A character that begins no token; no rule accepts it. */
%token TK_BAD_CHAR

%type <std::unique_ptr<Program>> program
%type <CmdList> command_list
%type <std::unique_ptr<ASTCmd>> command set_logic_cmd define_fun_cmd declare_fun_cmd synth_fun_cmd
%type <std::unique_ptr<ASTCmd>> synth_inv_cmd check_synth_cmd constraint_cmd inv_constraint_cmd
%type <std::unique_ptr<ASTCmd>> define_sort_cmd set_options_cmd declare_var_cmd declare_primed_var_cmd
%type <std::string> symbol int_const bool_const bv_const real_const string_const option_value
%type <std::vector<std::string>> symbol_list enum_cons_list
%type <OptionPair> option_pair
%type <std::vector<OptionPair>> option_list option_pairs
%type <MutableSortUPtr> sort keyword_sort
%type <std::vector<SortExprUPtr>> sort_list
%type <std::unique_ptr<ArgSortPair>> arg_pair
%type <ArgList> arg_list arg_pairs
%type <std::unique_ptr<Literal>> literal plain_literal enum_literal
%type <TermUPtr> term unnamed_term let_term
%type <LocatedSymbol> bound_symbol enum_tail
%type <std::unique_ptr<LetBindingTerm>> let_binding
%type <std::vector<std::unique_ptr<LetBindingTerm>>> let_bindings
%type <std::vector<TermUPtr>> term_list
%type <GTermUPtr> gterm let_gterm
%type <std::unique_ptr<LetBindingGTerm>> let_gbinding
%type <std::vector<std::unique_ptr<LetBindingGTerm>>> let_gbindings
%type <std::vector<GTermUPtr>> gterm_args gterm_list
%type <std::unique_ptr<NTDef>> nt_def
%type <Grammar> nt_defs

%start input

%%

input
    : program { TheProgram = std::move($1); }
    | %empty { TheProgram = std::make_unique<Program>(CmdList()); }
    ;

program
    : set_logic_cmd command_list {
          CmdList cmds;
          cmds.reserve($2.size() + 1);
          cmds.push_back(std::move($1));
          for (auto& cmd : $2) {
              cmds.push_back(std::move(cmd));
          }
          $$ = std::make_unique<Program>(std::move(cmds));
      }
    | command_list { $$ = std::make_unique<Program>(std::move($1)); }
    ;

command_list
    : command_list command { $$ = std::move($1); $$.push_back(std::move($2)); }
    | command { $$.push_back(std::move($1)); }
    ;

command
    : define_fun_cmd { $$ = std::move($1); }
    | declare_fun_cmd { $$ = std::move($1); }
    | synth_fun_cmd { $$ = std::move($1); }
    | synth_inv_cmd { $$ = std::move($1); }
    | check_synth_cmd { $$ = std::move($1); }
    | constraint_cmd { $$ = std::move($1); }
    | inv_constraint_cmd { $$ = std::move($1); }
    | define_sort_cmd { $$ = std::move($1); }
    | set_options_cmd { $$ = std::move($1); }
    | declare_var_cmd { $$ = std::move($1); }
    | declare_primed_var_cmd { $$ = std::move($1); }
    ;

/* Commands: each is located just after its closing parenthesis. */

set_logic_cmd
    : TK_LPAREN TK_SET_LOGIC symbol TK_RPAREN {
          CheckLogic($3);
          $$ = std::make_unique<SetLogicCmd>(Here(), $3);
      }
    ;

declare_var_cmd
    : TK_LPAREN TK_DECLARE_VAR symbol sort TK_RPAREN {
          $$ = std::make_unique<VarDeclCmd>(Here(), $3, std::move($4));
      }
    ;

declare_primed_var_cmd
    : TK_LPAREN TK_DECLARE_PRIMED_VAR symbol sort TK_RPAREN {
          $$ = std::make_unique<PrimedVarDeclCmd>(Here(), $3, std::move($4));
      }
    ;

define_sort_cmd
    : TK_LPAREN TK_DEFINE_SORT symbol sort TK_RPAREN {
          if ($4->Kind == SORTKIND_ENUM) {
              static_cast<EnumSortExpr&>(*$4).EnumSortName = $3;
          }
          $$ = std::make_unique<SortDefCmd>(Here(), $3, std::move($4));
      }
    ;

set_options_cmd
    : TK_LPAREN TK_SET_OPTIONS option_list TK_RPAREN {
          $$ = std::make_unique<SetOptsCmd>(Here(), $3);
      }
    ;

option_list
    : TK_LPAREN option_pairs TK_RPAREN { $$ = std::move($2); }
    ;

option_pairs
    : option_pairs option_pair { $$ = std::move($1); $$.push_back(std::move($2)); }
    | option_pair { $$.push_back(std::move($1)); }
    ;

option_pair
    : TK_LPAREN symbol option_value TK_RPAREN { $$ = OptionPair(std::move($2), std::move($3)); }
    ;

/* Reduced before the next token is read, so the report names the offending string. */
option_value
    : TK_STRING_LITERAL {
          if (!IsOptionValue($1)) {
              ReportSyntaxError();
          }
          $$ = $1.substr(1, $1.size() - 2);
      }
    ;

define_fun_cmd
    : TK_LPAREN TK_DEFINE_FUN symbol arg_list sort term TK_RPAREN {
          $$ = std::make_unique<FunDefCmd>(Here(), $3, std::move($4), std::move($5), std::move($6), nullptr);
      }
    ;

declare_fun_cmd
    : TK_LPAREN TK_DECLARE_FUN symbol TK_LPAREN sort_list TK_RPAREN sort TK_RPAREN {
          $$ = std::make_unique<FunDeclCmd>(Here(), $3, std::move($5), std::move($7));
      }
    ;

check_synth_cmd
    : TK_LPAREN TK_CHECK_SYNTH TK_RPAREN { $$ = std::make_unique<CheckSynthCmd>(Here()); }
    ;

constraint_cmd
    : TK_LPAREN TK_CONSTRAINT term TK_RPAREN { $$ = std::make_unique<ConstraintCmd>(Here(), std::move($3)); }
    ;

inv_constraint_cmd
    : TK_LPAREN TK_INV_CONSTRAINT symbol symbol symbol symbol TK_RPAREN {
          $$ = std::make_unique<InvConstraintCmd>(Here(), $3, $4, $5, $6);
      }
    ;

synth_fun_cmd
    : TK_LPAREN TK_SYNTH_FUN symbol arg_list sort TK_LPAREN nt_defs TK_RPAREN TK_RPAREN {
          $$ = std::make_unique<SynthFunCmd>(Here(), $3, std::move($4), std::move($5), std::move($7),
                                             std::make_unique<SymbolTableScope>());
      }
    | TK_LPAREN TK_SYNTH_FUN symbol arg_list sort TK_RPAREN {
          $$ = std::make_unique<SynthFunCmd>(Here(), $3, std::move($4), std::move($5), Grammar(),
                                             std::make_unique<SymbolTableScope>());
      }
    ;

synth_inv_cmd
    : TK_LPAREN TK_SYNTH_INV symbol arg_list TK_LPAREN nt_defs TK_RPAREN TK_RPAREN {
          $$ = std::make_unique<SynthInvCmd>(Here(), $3, std::move($4), std::move($6),
                                             std::make_unique<SymbolTableScope>());
      }
    | TK_LPAREN TK_SYNTH_INV symbol arg_list TK_RPAREN {
          $$ = std::make_unique<SynthInvCmd>(Here(), $3, std::move($4), Grammar(),
                                             std::make_unique<SymbolTableScope>());
      }
    ;

/* Symbols, sorts and argument lists. */

symbol
    : TK_SYMBOL { $$ = std::move($1); }
    ;

sort
    : keyword_sort { $$ = std::move($1); }
    | symbol { $$ = std::make_unique<NamedSortExpr>(Here(), $1); }
    ;

/* The sorts that do not begin with a symbol. */
keyword_sort
    : TK_LPAREN TK_UNDERSCORE TK_BITVEC int_const TK_RPAREN { $$ = MakeBVSort($4); }
    /* The version-1 spelling, written by most bit-vector benchmarks and by solvers. */
    | TK_LPAREN TK_BITVEC int_const TK_RPAREN { $$ = MakeBVSort($3); }
    | TK_INT { $$ = std::make_unique<IntSortExpr>(Here()); }
    | TK_BOOL { $$ = std::make_unique<BoolSortExpr>(Here()); }
    | TK_REAL { $$ = std::make_unique<RealSortExpr>(Here()); }
    | TK_STRING { $$ = std::make_unique<StringSortExpr>(Here()); }
    | TK_LPAREN TK_ENUM enum_cons_list TK_RPAREN { $$ = std::make_unique<EnumSortExpr>(Here(), $3); }
    | TK_LPAREN TK_ARRAY sort sort TK_RPAREN {
          $$ = std::make_unique<ArraySortExpr>(Here(), std::move($3), std::move($4));
      }
    ;

enum_cons_list
    : TK_LPAREN symbol_list TK_RPAREN { $$ = std::move($2); }
    ;

symbol_list
    : symbol_list symbol { $$ = std::move($1); $$.push_back(std::move($2)); }
    | symbol { $$.push_back(std::move($1)); }
    ;

sort_list
    : sort_list sort { $$ = std::move($1); $$.push_back(std::move($2)); }
    | %empty { }
    ;

arg_list
    : TK_LPAREN arg_pairs TK_RPAREN { $$ = std::move($2); }
    ;

arg_pairs
    : arg_pairs arg_pair { $$ = std::move($1); $$.push_back(std::move($2)); }
    | %empty { }
    ;

arg_pair
    : TK_LPAREN symbol sort TK_RPAREN { $$ = std::make_unique<ArgSortPair>(Here(), $2, std::move($3)); }
    ;

/* Literals. */

int_const : TK_INT_LITERAL { $$ = std::move($1); } ;
bool_const : TK_BOOL_LITERAL { $$ = std::move($1); } ;
bv_const : TK_BV_LITERAL { $$ = std::move($1); } ;
real_const : TK_REAL_LITERAL { $$ = std::move($1); } ;
string_const : TK_STRING_LITERAL { $$ = std::move($1); } ;

literal
    : plain_literal { $$ = std::move($1); }
    | enum_literal { $$ = std::move($1); }
    ;

enum_literal : symbol TK_DOUBLE_COLON symbol { $$ = MakeEnumLiteral($1, $3, Here()); } ;

/* The literals that do not begin with a symbol. */
plain_literal
    : int_const { $$ = MakeLiteral($1, std::make_unique<IntSortExpr>()); }
    | bool_const { $$ = MakeLiteral($1, std::make_unique<BoolSortExpr>()); }
    | bv_const {
          $$ = MakeLiteral($1, std::make_unique<BVSortExpr>(SourceLocation::None, BVLiteralWidth($1)));
      }
    | real_const { $$ = MakeLiteral($1, std::make_unique<RealSortExpr>()); }
    | string_const { $$ = MakeLiteral($1, std::make_unique<StringSortExpr>()); }
    ;

/* Terms. */

term
    : unnamed_term { $$ = std::move($1); }
    /* Reduced only once the next token shows that no "::" follows. */
    | symbol { $$ = std::make_unique<SymbolTerm>(Here(), $1); }
    | enum_literal { $$ = std::make_unique<LiteralTerm>(Here(), std::move($1)); }
    ;

/* The terms that do not begin with a symbol. */
unnamed_term
    : TK_LPAREN symbol term_list TK_RPAREN { $$ = std::make_unique<FunTerm>(Here(), $2, std::move($3)); }
    | plain_literal { $$ = std::make_unique<LiteralTerm>(Here(), std::move($1)); }
    | let_term { $$ = std::move($1); }
    ;

let_term
    : TK_LPAREN TK_LET TK_LPAREN let_bindings TK_RPAREN term TK_RPAREN {
          $$ = std::make_unique<LetTerm>(Here(), std::move($4), std::move($6), std::make_unique<SymbolTableScope>());
      }
    ;

let_bindings
    : let_bindings let_binding { $$ = std::move($1); $$.push_back(std::move($2)); }
    | let_binding { $$.push_back(std::move($1)); }
    ;

/* A binding may leave out its sort, as SMT-LIB and the solvers write it; the checker then gives it the
   sort of its term. Whether a symbol after the name is the sort or the term shows only at the token
   after it, so the symbol keeps its own position for the sort it may turn out to be. */
let_binding
    : TK_LPAREN symbol keyword_sort term TK_RPAREN {
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, std::move($3), std::move($4));
      }
    | TK_LPAREN symbol bound_symbol term TK_RPAREN {
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, std::make_unique<NamedSortExpr>($3.Location, $3.Name),
                                                std::move($4));
      }
    | TK_LPAREN symbol bound_symbol TK_RPAREN {
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr, std::make_unique<SymbolTerm>(Here(), $3.Name));
      }
    | TK_LPAREN symbol bound_symbol enum_tail TK_RPAREN {
          auto literal = MakeEnumLiteral($3.Name, $4.Name, $4.Location);
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr,
                                                std::make_unique<LiteralTerm>($4.Location, std::move(literal)));
      }
    | TK_LPAREN symbol unnamed_term TK_RPAREN {
          $$ = std::make_unique<LetBindingTerm>(Here(), $2, nullptr, std::move($3));
      }
    ;

bound_symbol
    : TK_SYMBOL { $$ = LocatedSymbol{std::move($1), Here()}; }
    ;

enum_tail
    : TK_DOUBLE_COLON symbol { $$ = LocatedSymbol{std::move($2), Here()}; }
    ;

term_list
    : term_list term { $$ = std::move($1); $$.push_back(std::move($2)); }
    | %empty { }
    ;

/* Synthesis grammars. */

nt_defs
    : nt_defs nt_def { $$ = std::move($1); $$.push_back(std::move($2)); }
    | nt_def { $$.push_back(std::move($1)); }
    ;

nt_def
    : TK_LPAREN symbol sort TK_LPAREN gterm_list TK_RPAREN TK_RPAREN {
          $$ = std::make_unique<NTDef>(Here(), $2, std::move($3), std::move($5));
      }
    ;

gterm_list
    : gterm_list gterm { $$ = std::move($1); $$.push_back(std::move($2)); }
    | gterm { $$.push_back(std::move($1)); }
    ;

gterm
    /* Reduced only once the next token shows that no "::" follows. */
    : symbol { $$ = std::make_unique<SymbolGTerm>(Here(), $1); }
    | literal { $$ = std::make_unique<LiteralGTerm>(Here(), std::move($1)); }
    | TK_LPAREN symbol gterm_args TK_RPAREN { $$ = std::make_unique<FunGTerm>(Here(), $2, std::move($3)); }
    | TK_LPAREN TK_CONSTANT sort TK_RPAREN { $$ = std::make_unique<ConstantGTerm>(Here(), std::move($3)); }
    | TK_LPAREN TK_VARIABLE sort TK_RPAREN {
          $$ = std::make_unique<VariableGTerm>(Here(), std::move($3), VARKIND_ANY);
      }
    | TK_LPAREN TK_INPUT_VARIABLE sort TK_RPAREN {
          $$ = std::make_unique<VariableGTerm>(Here(), std::move($3), VARKIND_INPUT);
      }
    | TK_LPAREN TK_LOCAL_VARIABLE sort TK_RPAREN {
          $$ = std::make_unique<VariableGTerm>(Here(), std::move($3), VARKIND_LOCAL);
      }
    | let_gterm { $$ = std::move($1); }
    ;

let_gterm
    : TK_LPAREN TK_LET TK_LPAREN let_gbindings TK_RPAREN gterm TK_RPAREN {
          $$ = std::make_unique<LetGTerm>(Here(), std::move($4), std::move($6), std::make_unique<SymbolTableScope>());
      }
    ;

let_gbindings
    : let_gbindings let_gbinding { $$ = std::move($1); $$.push_back(std::move($2)); }
    | let_gbinding { $$.push_back(std::move($1)); }
    ;

let_gbinding
    : TK_LPAREN symbol sort gterm TK_RPAREN {
          $$ = std::make_unique<LetBindingGTerm>(Here(), $2, std::move($3), std::move($4));
      }
    ;

gterm_args
    : gterm_args gterm { $$ = std::move($1); $$.push_back(std::move($2)); }
    | %empty { }
    ;

%%

namespace PelorinParser {

void GrammarParser::error(const std::string&) {
    ReportSyntaxError();
}

int yyparse() {
    GrammarParser parser;
    return parser.parse();
}

} // namespace PelorinParser
