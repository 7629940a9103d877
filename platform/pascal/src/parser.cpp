/*
 * Turns the text of a unit into a Unit tree by recursive descent over the token list. Variables,
 * constants and parameters are resolved to slots as they are read, so they must be declared before
 * use. Routine calls are only collected on the way and are bound to unit routines or builtins in
 * finish(), once every routine is known. The members share the token position, the symbol tables,
 * the current routine and the nesting and loop counters. The first error throws CompileError with
 * the position of the offending token and ends the parse.
 */
#include "parser.h"

#include <optional>

#include "builtins.h"
#include "format_record.h"
#include "lexer.h"
#include "rtl/text.h"

namespace qxs::pascal::detail {

namespace {

// Deeper nesting of statements and expressions than this is refused, so that neither reading nor running
// a unit can exhaust the stack.
constexpr int kMaxNesting = 200;

// Names are case-insensitive, so every symbol key and every comparison with a name goes through
// this. Keys written in the code must therefore be upper case already.
QString upper(const QString &s) {
    return rtl::upperAscii(s);
}

// Creates a tree node that carries the position of the given token, for later error messages.
template <typename T>
std::unique_ptr<T> node(const Token &at) {
    auto n = std::make_unique<T>();
    n->line = at.line;
    n->column = at.column;
    return n;
}

// What a declared name stands for. The kind decides what slot indexes: the routine's slotTypes,
// the unit's globalTypes, or a field of the format settings.
struct Symbol {
    enum class Kind { Local, Global, FormatVar } kind = Kind::Local;
    int slot = 0;
    VarType type = VarType::Variant;
    bool readOnly = false;
};

class Parser {
public:
    // Format variables go into the global table before anything is read, so they resolve like
    // globals. The result of formatFieldByName is dereferenced without a test, so a name added to
    // this list must be one it knows.
    explicit Parser(const QString &source) : toks_(tokenize(source)), unit_(std::make_unique<Unit>()) {
        for (const char *name : {"DATESEPARATOR", "TIMESEPARATOR", "SHORTDATEFORMAT", "LONGDATEFORMAT",
                                 "SHORTTIMEFORMAT", "LONGTIMEFORMAT", "DECIMALSEPARATOR", "THOUSANDSEPARATOR",
                                 "TWODIGITYEARCENTURYWINDOW", "TIMEAMSTRING", "TIMEPMSTRING",
                                 "SHORTMONTHNAMES", "LONGMONTHNAMES", "SHORTDAYNAMES", "LONGDAYNAMES"}) {
            QString key = QString::fromLatin1(name);
            globals_.insert(key,
                            Symbol{Symbol::Kind::FormatVar, int(*formatFieldByName(key)), VarType::Variant});
        }
    }

    std::unique_ptr<Unit> run() {
        expect(Tok::KwUnit, "'unit'");
        unit_->name = expect(Tok::Ident, "o nome da unit").text;
        expect(Tok::Semicolon, "';'");
        for (;;) {
            switch (cur().kind) {
                // These two words are skipped wherever they appear between declarations; both
                // sections feed the same tables.
                case Tok::KwInterface:
                case Tok::KwImplementation:
                    advance();
                    break;
                case Tok::KwUses:
                    parseUses();
                    break;
                case Tok::KwVar:
                    parseVarSection();
                    break;
                case Tok::KwConst:
                    parseConstSection();
                    break;
                case Tok::KwFunction:
                case Tok::KwProcedure:
                    parseRoutine();
                    break;
                case Tok::KwType:
                    fail(cur(), QStringLiteral("Declaração de tipos não é suportada"));
                    break;
                case Tok::KwEnd:
                    advance();
                    expect(Tok::Dot, "'.'");
                    // Binding looks routines up through unit_, so it has to run before the unit is
                    // moved out to the caller.
                    finish();
                    return std::move(unit_);
                default:
                    unexpected(QStringLiteral("declaração ou 'end.'"));
            }
        }
    }

private:
    // ---- tokens ----
    const Token &cur() const { return toks_[pos_]; }
    // Looking past the end gives the last token, so callers need no bounds check.
    const Token &peek(size_t k = 1) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool atIdent(const char *upperName) const {
        return at(Tok::Ident) && upper(cur().text) == QLatin1String(upperName);
    }
    // Stays on the last token instead of running off the list. Together with peek this relies on
    // the list holding at least one token.
    void advance() {
        if (pos_ + 1 < toks_.size()) ++pos_;
    }
    bool accept(Tok k) {
        if (!at(k)) return false;
        advance();
        return true;
    }
    // Consumes the token and returns a reference to it. The reference stays valid after the
    // advance because toks_ is not changed once the parser is built.
    const Token &expect(Tok k, const char *what) {
        if (!at(k)) unexpected(QString::fromUtf8(what));
        const Token &t = cur();
        advance();
        return t;
    }
    [[noreturn]] void fail(const Token &t, const QString &message) const {
        throw CompileError(t.line, t.column, message);
    }
    [[noreturn]] void unexpected(const QString &expected) const {
        const Token &t = cur();
        // An identifier is quoted as the script wrote it; other tokens are described by their
        // kind.
        QString found = t.kind == Tok::Ident ? QStringLiteral("'%1'").arg(t.text) : describe(t.kind);
        fail(t, QStringLiteral("Esperado %1, encontrado %2").arg(expected, found));
    }

    // Fails when a 201st level is opened. A parenthesis costs two levels, one in parseFactor and
    // one in parseExpression.
    void enterNesting() {
        if (++nesting_ > kMaxNesting)
            fail(cur(), QStringLiteral("Aninhamento de comandos ou expressões profundo demais"));
    }
    // Holds one level for the lifetime of a scope, so each return path of the parse method gives
    // it back.
    struct Nesting {
        Nesting(Parser &p) : p_(p) { p_.enterNesting(); }
        ~Nesting() { --p_.nesting_; }
        Parser &p_;
    };
    // Each field or index of a designator wraps what comes before it: every one counts as a level of
    // nesting until the designator is complete.
    struct DesignatorNesting {
        explicit DesignatorNesting(Parser &p) : p_(p) {}
        // The link is counted before the limit is tested, so the destructor gives back the right
        // number even if the test throws.
        void link() {
            ++links_;
            p_.enterNesting();
        }
        ~DesignatorNesting() { p_.nesting_ -= links_; }
        Parser &p_;
        int links_ = 0;
    };

    // ---- declarations ----
    void parseUses() {
        advance();
        do {
            // Unit names, dotted ones included, are checked for syntax and then dropped; nothing
            // is loaded for them.
            expect(Tok::Ident, "o nome de uma unit");
            while (accept(Tok::Dot)) expect(Tok::Ident, "o nome de uma unit");
        } while (accept(Tok::Comma));
        expect(Tok::Semicolon, "';'");
    }

    VarType parseType() {
        // The word string is a reserved token, not an identifier, so it cannot be found through
        // the table below. A length as in string[20] is read but not kept.
        if (accept(Tok::KwString)) {
            if (accept(Tok::LBracket)) {
                expect(Tok::Integer, "o tamanho do texto");
                expect(Tok::RBracket, "']'");
            }
            return VarType::String;
        }
        if (at(Tok::KwArray)) fail(cur(), QStringLiteral("Tipo array não é suportado"));
        const Token &t = expect(Tok::Ident, "um tipo");
        // Many type names share one VarType, so Byte and Int64 are both Integer here. The keys
        // must be upper case to match the lookup.
        static const QHash<QString, VarType> types{
            {"ANSISTRING", VarType::String},
            {"WIDESTRING", VarType::String},
            {"UNICODESTRING", VarType::String},
            {"SHORTSTRING", VarType::String},
            {"CHAR", VarType::Char},
            {"ANSICHAR", VarType::Char},
            {"WIDECHAR", VarType::Char},
            {"INTEGER", VarType::Integer},
            {"INT64", VarType::Integer},
            {"WORD", VarType::Integer},
            {"BYTE", VarType::Integer},
            {"CARDINAL", VarType::Integer},
            {"LONGINT", VarType::Integer},
            {"SMALLINT", VarType::Integer},
            {"SHORTINT", VarType::Integer},
            {"LONGWORD", VarType::Integer},
            {"DOUBLE", VarType::Double},
            {"EXTENDED", VarType::Double},
            {"REAL", VarType::Double},
            {"CURRENCY", VarType::Double},
            {"SINGLE", VarType::Double},
            {"BOOLEAN", VarType::Boolean},
            {"TDATETIME", VarType::DateTime},
            {"TDATE", VarType::DateTime},
            {"TTIME", VarType::DateTime},
            {"VARIANT", VarType::Variant},
            {"OLEVARIANT", VarType::Variant},
            {"TFORMATSETTINGS", VarType::FormatSettings},
        };
        auto found = types.constFind(upper(t.text));
        if (found == types.cend()) fail(t, QStringLiteral("Tipo desconhecido: '%1'").arg(t.text));
        return found.value();
    }

    std::vector<Token> identList() {
        std::vector<Token> names;
        do {
            names.push_back(expect(Tok::Ident, "identificador"));
        } while (accept(Tok::Comma));
        return names;
    }

    // Gives a name the next free slot in the current scope, which is the routine when fn_ is set
    // and the unit otherwise. The slot is the length of the type list before the push, so the
    // first global gets 0. A local is checked only against other locals and may therefore hide a
    // global.
    int declare(const Token &name, VarType type, bool readOnly) {
        QString key = upper(name.text);
        if (fn_) {
            if (locals_.contains(key))
                fail(name, QStringLiteral("Identificador redeclarado: '%1'").arg(name.text));
            int slot = int(fn_->slotTypes.size());
            fn_->slotTypes.push_back(type);
            locals_.insert(key, Symbol{Symbol::Kind::Local, slot, type, readOnly});
            return slot;
        }
        auto existing = globals_.constFind(key);
        // A unit may redeclare a format variable: the insert below replaces the predefined entry.
        // Any other global or a routine of the same name is a conflict.
        if ((existing != globals_.cend() && existing->kind != Symbol::Kind::FormatVar) ||
            unit_->byName.contains(key))
            fail(name, QStringLiteral("Identificador redeclarado: '%1'").arg(name.text));
        int slot = int(unit_->globalTypes.size());
        unit_->globalTypes.push_back(type);
        globals_.insert(key, Symbol{Symbol::Kind::Global, slot, type, readOnly});
        return slot;
    }

    void parseVarSection() {
        advance();
        do {
            std::vector<Token> names = identList();
            expect(Tok::Colon, "':'");
            VarType type = parseType();
            ExprPtr init;
            // An initial value is allowed for a single global only. For a local, or for a list
            // such as a, b: Integer = 1, the '=' is left unread and the next expect reports it.
            // This also means init is moved at most once in the loop below.
            if (!fn_ && names.size() == 1 && accept(Tok::Eq)) init = parseExpression();
            expect(Tok::Semicolon, "';'");
            for (const Token &name : names) {
                // The name is declared after its initial value was parsed, so the value cannot
                // refer to the variable being declared.
                int slot = declare(name, type, false);
                if (init) unit_->globalInits.emplace_back(slot, std::move(init));
            }
        } while (at(Tok::Ident));
    }

    // A constant is a read-only slot with an expression to fill it, not a value substituted at
    // each use. Without a type it is a Variant. As the name is declared last, its own expression
    // cannot see it, but later constants can.
    void parseConstSection() {
        advance();
        do {
            Token name = expect(Tok::Ident, "identificador");
            VarType type = VarType::Variant;
            if (accept(Tok::Colon)) type = parseType();
            expect(Tok::Eq, "'='");
            ExprPtr value = parseExpression();
            expect(Tok::Semicolon, "';'");
            int slot = declare(name, type, true);
            if (fn_)
                fn_->constants.emplace_back(slot, std::move(value));
            else
                unit_->globalInits.emplace_back(slot, std::move(value));
        } while (at(Tok::Ident));
    }

    // Reads one group such as var a, b: Integer, whose modifier and type apply to every name in
    // it. A group without a type is Variant.
    void parseParamGroup(Function &f, std::vector<Token> &names) {
        bool byRef = false, readOnly = false;
        if (accept(Tok::KwVar)) {
            byRef = true;
        } else if (accept(Tok::KwConst)) {
            readOnly = true;
        } else if (atIdent("OUT") && peek().kind == Tok::Ident) {
            advance();
            byRef = true;
        }
        std::vector<Token> group = identList();
        VarType type = VarType::Variant;
        if (accept(Tok::Colon)) type = parseType();
        if (at(Tok::Eq)) fail(cur(), QStringLiteral("Valores padrão de parâmetros não são suportados"));
        // The parameter, its token and its read-only flag are appended together; parseRoutine
        // later reads all three lists with the same index.
        for (const Token &name : group) {
            f.params.push_back(Param{name.text, type, byRef});
            f.slotTypes.push_back(type);
            names.push_back(name);
            paramReadOnly_.push_back(readOnly);
        }
    }

    // Reads a heading followed by either forward or a body. The heading is complete before the
    // name is checked, because a forward declaration and its later body are told apart only after
    // it.
    void parseRoutine() {
        bool isFunction = at(Tok::KwFunction);
        advance();
        // Copied because the name's position is still needed for errors long after the parser has
        // moved on.
        const Token nameTok = expect(Tok::Ident, "o nome da rotina");
        auto f = std::make_unique<Function>();
        f->name = nameTok.text;
        f->isFunction = isFunction;
        f->line = nameTok.line;
        f->column = nameTok.column;
        // Slot 0 belongs to the function result and must be taken before the parameters add
        // theirs. The real type replaces this placeholder once it is read after the parameter
        // list.
        if (isFunction) f->slotTypes.push_back(VarType::Variant);
        std::vector<Token> paramNames;
        paramReadOnly_.clear();
        if (accept(Tok::LParen) && !accept(Tok::RParen)) {
            do {
                parseParamGroup(*f, paramNames);
            } while (accept(Tok::Semicolon));
            expect(Tok::RParen, "')'");
        }
        if (isFunction) {
            expect(Tok::Colon, "':' e o tipo do resultado");
            f->slotTypes[0] = parseType();
        }
        expect(Tok::Semicolon, "';'");

        QString key = upper(f->name);
        // A previous entry without a body is a forward declaration and may be completed once; one
        // with a body makes this a duplicate.
        const Function *previous = unit_->byName.value(key);
        if (previous && previous->defined)
            fail(nameTok, QStringLiteral("Função declarada mais de uma vez: '%1'").arg(f->name));
        auto global = globals_.constFind(key);
        if (global != globals_.cend() && global->kind != Symbol::Kind::FormatVar)
            fail(nameTok, QStringLiteral("Identificador redeclarado: '%1'").arg(f->name));
        if (atIdent("FORWARD")) {
            advance();
            expect(Tok::Semicolon, "';'");
            if (previous)
                fail(nameTok, QStringLiteral("Função declarada mais de uma vez: '%1'").arg(f->name));
            // The table keeps a plain pointer while functions takes ownership. Moving the
            // unique_ptr does not move the Function, so the pointer stays good.
            unit_->byName.insert(key, f.get());
            unit_->functions.push_back(std::move(f));
            return;
        }
        // The body must repeat the parameter list with the same number of parameters. The names
        // and types used from here on are those of this second heading.
        if (previous && previous->params.size() != f->params.size())
            fail(nameTok, QStringLiteral("A declaração de '%1' difere da declaração forward").arg(f->name));

        // From here until fn_ is cleared, declarations and name lookups work on this routine's
        // scope.
        fn_ = f.get();
        locals_.clear();
        for (size_t i = 0; i < paramNames.size(); ++i) {
            QString pkey = upper(paramNames[i].text);
            if (locals_.contains(pkey))
                fail(paramNames[i],
                     QStringLiteral("Identificador redeclarado: '%1'").arg(paramNames[i].text));
            // Parameters follow the result slot, if there is one, in the order in which
            // parseParamGroup pushed their types.
            int slot = f->firstParamSlot() + int(i);
            locals_.insert(pkey, Symbol{Symbol::Kind::Local, slot, f->params[i].type, paramReadOnly_[i]});
        }
        if (isFunction) {
            // Checked before the insert, which would otherwise silently replace the parameter's
            // entry. A local variable called Result is refused later by declare, since the name is
            // then taken.
            if (locals_.contains(QStringLiteral("RESULT")))
                fail(nameTok, QStringLiteral("Um parâmetro não pode se chamar 'Result'"));
            locals_.insert(QStringLiteral("RESULT"), Symbol{Symbol::Kind::Local, 0, f->slotTypes[0]});
        }
        while (at(Tok::KwVar) || at(Tok::KwConst)) at(Tok::KwVar) ? parseVarSection() : parseConstSection();
        if (at(Tok::KwFunction) || at(Tok::KwProcedure))
            fail(cur(), QStringLiteral("Rotinas aninhadas não são suportadas"));
        if (!at(Tok::KwBegin)) unexpected(QStringLiteral("'begin'"));
        f->body = parseCompound();
        expect(Tok::Semicolon, "';'");
        f->defined = true;
        fn_ = nullptr;
        locals_.clear();
        // The entry now points at the routine with the body, replacing a forward one. The forward
        // object stays in functions, and finish() skips it because the table no longer leads to
        // it. Calls are bound later, so a routine may call itself although it is registered only
        // here.
        unit_->byName.insert(key, f.get());
        unit_->functions.push_back(std::move(f));
    }

    // ---- statements ----
    StmtPtr parseCompound() {
        auto s = node<CompoundStmt>(cur());
        expect(Tok::KwBegin, "'begin'");
        s->body = parseStatementList();
        expect(Tok::KwEnd, "';' ou 'end'");
        return s;
    }

    // The list has at least one entry: begin end holds one empty statement, and a semicolon before
    // end adds another.
    StmtList parseStatementList() {
        StmtList list;
        list.push_back(parseStatement());
        while (accept(Tok::Semicolon)) list.push_back(parseStatement());
        return list;
    }

    StmtPtr parseStatement() {
        // Nested statements recurse through this method, so the guard here limits their depth.
        Nesting guard(*this);
        const Token &t = cur();
        switch (t.kind) {
            case Tok::KwBegin:
                return parseCompound();
            case Tok::KwIf:
                return parseIf();
            case Tok::KwWhile:
                return parseWhile();
            case Tok::KwRepeat:
                return parseRepeat();
            case Tok::KwFor:
                return parseFor();
            case Tok::KwCase:
                return parseCase();
            case Tok::KwTry:
                return parseTry();
            case Tok::KwRaise:
                return parseRaise();
            case Tok::Ident:
                return parseSimpleStatement();
            // A token that closes or separates statements means the statement is empty. It is not
            // consumed, because the caller needs to see it.
            case Tok::Semicolon:
            case Tok::KwEnd:
            case Tok::KwElse:
            case Tok::KwUntil:
            case Tok::KwExcept:
            case Tok::KwFinally:
                return node<EmptyStmt>(t);
            default:
                unexpected(QStringLiteral("um comando"));
        }
    }

    // Says whether a variable, constant or parameter has taken the name. Routine names are not
    // considered.
    bool isDeclared(const QString &key) const {
        return (fn_ && locals_.contains(key)) || globals_.contains(key);
    }

    // Exit, Break and Continue are not reserved words, so they act as statements only when no
    // declaration has taken the name. Otherwise a designator is read first, and the token after it
    // decides between assignment and call.
    StmtPtr parseSimpleStatement() {
        const Token t = cur();
        QString key = upper(t.text);
        if (!isDeclared(key)) {
            if (key == QLatin1String("EXIT")) return parseExit();
            if (key == QLatin1String("BREAK") || key == QLatin1String("CONTINUE")) {
                if (loopDepth_ == 0) fail(t, QStringLiteral("'%1' fora de um laço").arg(t.text));
                advance();
                auto s = node<JumpStmt>(t);
                s->flow = key == QLatin1String("BREAK") ? Flow::Break : Flow::Continue;
                return s;
            }
        }
        ExprPtr target = parseDesignator();
        if (at(Tok::Assign)) {
            const Token &op = cur();
            if (!target->writable()) fail(op, QStringLiteral("Não é possível atribuir a esta expressão"));
            advance();
            auto s = node<AssignStmt>(t);
            s->target = std::move(target);
            s->value = parseExpression();
            return s;
        }
        // Without ':=' only a call can stand alone. A plain variable, or a call followed by a
        // field or index, is reported as lacking the assignment.
        if (!dynamic_cast<CallExpr *>(target.get())) unexpected(QStringLiteral("':='"));
        auto s = node<CallStmt>(t);
        s->call = std::move(target);
        return s;
    }

    // Accepts Exit, Exit() and Exit(value). Only the last sets a result, and it must be in a
    // function, whose result lives in slot 0. fn_ is set here because statements occur only in
    // routine bodies.
    StmtPtr parseExit() {
        auto s = node<ExitStmt>(cur());
        advance();
        if (accept(Tok::LParen)) {
            if (!accept(Tok::RParen)) {
                if (!fn_->isFunction) fail(cur(), QStringLiteral("Exit com valor fora de uma função"));
                s->result = parseExpression();
                s->resultSlot = 0;
                s->resultType = fn_->slotTypes[0];
                expect(Tok::RParen, "')'");
            }
        }
        return s;
    }

    StmtPtr parseIf() {
        auto s = node<IfStmt>(cur());
        advance();
        s->condition = parseExpression();
        expect(Tok::KwThen, "'then'");
        s->thenPart = parseStatement();
        // The innermost if sees the else first and takes it. A semicolon before else ends the
        // whole if statement, so the else is no longer accepted here.
        if (accept(Tok::KwElse)) s->elsePart = parseStatement();
        return s;
    }

    // Raises the loop depth while the body is read; parseSimpleStatement uses it to refuse Break
    // and Continue outside a loop.
    StmtPtr parseLoopBody() {
        ++loopDepth_;
        StmtPtr body = parseStatement();
        --loopDepth_;
        return body;
    }

    StmtPtr parseWhile() {
        auto s = node<WhileStmt>(cur());
        advance();
        s->condition = parseExpression();
        expect(Tok::KwDo, "'do'");
        s->body = parseLoopBody();
        return s;
    }

    StmtPtr parseRepeat() {
        auto s = node<RepeatStmt>(cur());
        advance();
        // The body is a statement list that until closes, so it needs no begin and cannot go
        // through parseLoopBody.
        ++loopDepth_;
        s->body = parseStatementList();
        --loopDepth_;
        expect(Tok::KwUntil, "';' ou 'until'");
        s->condition = parseExpression();
        return s;
    }

    StmtPtr parseFor() {
        auto s = node<ForStmt>(cur());
        advance();
        const Token &v = cur();
        s->variable = parseDesignator();
        // Fields, indexed elements, calls and format variables are ruled out by the node type. The
        // writable test then applies to the plain local or global that remains.
        bool plainVariable =
            dynamic_cast<LocalExpr *>(s->variable.get()) || dynamic_cast<GlobalExpr *>(s->variable.get());
        if (!plainVariable || !s->variable->writable())
            fail(v, QStringLiteral("A variável de controle do 'for' deve ser uma variável simples"));
        expect(Tok::Assign, "':='");
        s->from = parseExpression();
        if (accept(Tok::KwDownto))
            s->down = true;
        else
            expect(Tok::KwTo, "'to' ou 'downto'");
        s->to = parseExpression();
        expect(Tok::KwDo, "'do'");
        s->body = parseLoopBody();
        return s;
    }

    // Reads a single value or first..last, for case labels and set elements alike. For a single
    // value the second pointer is null, and users must test it.
    std::pair<ExprPtr, ExprPtr> parseRange() {
        ExprPtr first = parseExpression();
        ExprPtr last;
        if (accept(Tok::DotDot)) last = parseExpression();
        return {std::move(first), std::move(last)};
    }

    StmtPtr parseCase() {
        auto s = node<CaseStmt>(cur());
        advance();
        s->selector = parseExpression();
        expect(Tok::KwOf, "'of'");
        while (!at(Tok::KwEnd) && !at(Tok::KwElse)) {
            CaseStmt::Branch branch;
            do {
                branch.labels.push_back(parseRange());
            } while (accept(Tok::Comma));
            expect(Tok::Colon, "':'");
            branch.body = parseStatement();
            s->branches.push_back(std::move(branch));
            // The semicolon is optional after the last branch. Without one no further branch may
            // follow, so only else or end is accepted next.
            if (!accept(Tok::Semicolon)) break;
        }
        if (accept(Tok::KwElse)) {
            s->hasElse = true;
            s->elsePart = parseStatementList();
        }
        expect(Tok::KwEnd, "'end'");
        return s;
    }

    StmtPtr parseTry() {
        const Token &t = cur();
        advance();
        // The body is read before its node exists, because only the word after it tells whether
        // this is a finally or an except statement.
        StmtList body = parseStatementList();
        if (accept(Tok::KwFinally)) {
            auto s = node<TryFinallyStmt>(t);
            s->body = std::move(body);
            s->finallyPart = parseStatementList();
            expect(Tok::KwEnd, "'end'");
            return s;
        }
        expect(Tok::KwExcept, "'except' ou 'finally'");
        auto s = node<TryExceptStmt>(t);
        s->body = std::move(body);
        // The word on is recognised by its text, as it is not reserved. handlerBody holds the
        // whole except part when there are no handlers, and the else part when there are; hasElse
        // marks the second case.
        if (atIdent("ON")) {
            while (atIdent("ON")) {
                advance();
                s->handlers.push_back(parseHandler());
                if (!accept(Tok::Semicolon)) break;
            }
            if (accept(Tok::KwElse)) {
                s->hasElse = true;
                s->handlerBody = parseStatementList();
            }
        } else {
            s->handlerBody = parseStatementList();
        }
        expect(Tok::KwEnd, "'end'");
        return s;
    }

    TryExceptStmt::Handler parseHandler() {
        TryExceptStmt::Handler h;
        std::optional<Token> var;
        // The colon distinguishes on E: SomeClass do, which names a variable, from on SomeClass
        // do.
        if (at(Tok::Ident) && peek().kind == Tok::Colon) {
            var = cur();
            advance();
            advance();
        }
        h.className = upper(expect(Tok::Ident, "uma classe de exceção").text);
        expect(Tok::KwDo, "'do'");
        if (!var) {
            h.body = parseStatement();
            return h;
        }
        QString key = upper(var->text);
        std::optional<Symbol> shadowed;
        // The exception variable exists only in its handler. A local of the same name is taken out
        // for that time and put back afterwards, so both the hidden local and nested handlers
        // reusing the name keep working.
        if (locals_.contains(key)) shadowed = locals_.take(key);
        // Each named handler gets a slot of its own at the end of the routine's list, so earlier
        // slot numbers do not change.
        h.slot = int(fn_->slotTypes.size());
        fn_->slotTypes.push_back(VarType::Variant);
        locals_.insert(key, Symbol{Symbol::Kind::Local, h.slot, VarType::Variant, true});
        h.body = parseStatement();
        locals_.remove(key);
        if (shadowed) locals_.insert(key, *shadowed);
        return h;
    }

    // Handles three forms: a bare raise, which leaves the node without a message;
    // Class.Create(message), which stores the class name and message; and any other expression,
    // marked by objectGiven.
    StmtPtr parseRaise() {
        auto s = node<RaiseStmt>(cur());
        advance();
        if (at(Tok::Semicolon) || at(Tok::KwEnd) || at(Tok::KwElse) || at(Tok::KwUntil) ||
            at(Tok::KwExcept) || at(Tok::KwFinally))
            return s;
        // Looks two tokens ahead without consuming anything, so a different expression that starts
        // with a name can still be parsed from its beginning.
        if (at(Tok::Ident) && peek().kind == Tok::Dot && peek(2).kind == Tok::Ident &&
            upper(peek(2).text) == QLatin1String("CREATE")) {
            s->className = cur().text;
            advance();
            advance();
            advance();
            expect(Tok::LParen, "'('");
            s->message = parseExpression();
            expect(Tok::RParen, "')'");
            return s;
        }
        s->objectGiven = true;
        s->message = parseExpression();
        return s;
    }

    // ---- expressions ----
    static std::optional<BinOp> relationalOp(Tok k) {
        switch (k) {
            case Tok::Eq:
                return BinOp::Eq;
            case Tok::NotEq:
                return BinOp::NotEq;
            case Tok::Less:
                return BinOp::Less;
            case Tok::Greater:
                return BinOp::Greater;
            case Tok::LessEq:
                return BinOp::LessEq;
            case Tok::GreaterEq:
                return BinOp::GreaterEq;
            case Tok::KwIn:
                return BinOp::In;
            default:
                return std::nullopt;
        }
    }
    // As in Pascal, or and xor rank with plus and minus, above the comparisons: a = 1 or b = 2
    // groups as a = (1 or b) = 2 unless parentheses are used.
    static std::optional<BinOp> addingOp(Tok k) {
        switch (k) {
            case Tok::Plus:
                return BinOp::Add;
            case Tok::Minus:
                return BinOp::Sub;
            case Tok::KwOr:
                return BinOp::Or;
            case Tok::KwXor:
                return BinOp::Xor;
            default:
                return std::nullopt;
        }
    }
    // The and operator ranks with multiplication, so x > 0 and y > 0 needs parentheses around each
    // comparison.
    static std::optional<BinOp> multiplyingOp(Tok k) {
        switch (k) {
            case Tok::Star:
                return BinOp::Mul;
            case Tok::Slash:
                return BinOp::Divide;
            case Tok::KwDiv:
                return BinOp::IntDiv;
            case Tok::KwMod:
                return BinOp::Mod;
            case Tok::KwAnd:
                return BinOp::And;
            case Tok::KwShl:
                return BinOp::Shl;
            case Tok::KwShr:
                return BinOp::Shr;
            default:
                return std::nullopt;
        }
    }

    // An operand followed by any number of operators of one level, each with its operand: one flat node.
    template <typename OperatorOf, typename Operand>
    ExprPtr parseRun(OperatorOf operatorOf, Operand parseOperand) {
        ExprPtr first = (this->*parseOperand)();
        std::unique_ptr<BinaryExpr> run;
        // For 1 - 2 - 3 the node gets first = 1 and rest = (Sub, 2), (Sub, 3). The order of rest
        // carries the left-to-right grouping, and a long chain adds no depth to the tree.
        while (auto op = operatorOf(cur().kind)) {
            if (!run) {
                run = node<BinaryExpr>(cur());
                run->first = std::move(first);
            }
            advance();
            run->rest.push_back({*op, (this->*parseOperand)()});
        }
        if (run) return run;
        // With no operator at this level the operand is passed up unwrapped, so a single literal
        // stays a LiteralExpr, which parseSet depends on.
        return first;
    }

    // Lowest level of the precedence ladder: comparisons are built from parseSimple, those from
    // parseTerm, and those from parseFactor. Parentheses, arguments and indexes come back in here,
    // so the guard counts them.
    ExprPtr parseExpression() {
        Nesting guard(*this);
        return parseRun(relationalOp, &Parser::parseSimple);
    }

    ExprPtr parseSimple() { return parseRun(addingOp, &Parser::parseTerm); }

    ExprPtr parseTerm() { return parseRun(multiplyingOp, &Parser::parseFactor); }

    ExprPtr literal(const Token &t, Value v) {
        auto e = node<LiteralExpr>(t);
        e->value = std::move(v);
        return e;
    }

    ExprPtr parseFactor() {
        Nesting guard(*this);
        const Token t = cur();
        switch (t.kind) {
            case Tok::Integer:
                advance();
                return literal(t, Value(t.integer));
            case Tok::Real:
                advance();
                return literal(t, Value(t.real));
            case Tok::String:
                advance();
                return literal(t, Value(t.text));
            case Tok::LParen: {
                advance();
                ExprPtr e = parseExpression();
                // Parentheses leave no node of their own; the shape of the tree already keeps the
                // grouping.
                expect(Tok::RParen, "')'");
                return e;
            }
            case Tok::KwNot:
            case Tok::Minus:
            case Tok::Plus: {
                advance();
                auto e = node<UnaryExpr>(t);
                e->op = t.kind == Tok::KwNot
                            ? UnaryExpr::Op::Not
                            : (t.kind == Tok::Minus ? UnaryExpr::Op::Minus : UnaryExpr::Op::Plus);
                // The operand is a factor, so a sign or not binds tighter than any binary
                // operator: not a = b means (not a) = b. Repeated signs recurse, and the guard
                // above counts each one.
                e->operand = parseFactor();
                return e;
            }
            case Tok::LBracket:
                return parseSet();
            case Tok::Ident:
                return parseDesignator();
            default:
                unexpected(QStringLiteral("uma expressão"));
        }
    }

    ExprPtr parseSet() {
        auto s = node<SetExpr>(cur());
        advance();
        if (!accept(Tok::RBracket)) {
            do {
                s->elements.push_back(parseRange());
            } while (accept(Tok::Comma));
            expect(Tok::RBracket, "']'");
        }
        // A set of constants is built once.
        auto isLiteral = [](const ExprPtr &e) { return !e || dynamic_cast<LiteralExpr *>(e.get()); };
        // Predefined constants arrive as literals and qualify, but -1 is a unary expression and a
        // declared constant is a slot read, so sets containing those stay a SetExpr.
        for (const auto &[first, last] : s->elements)
            if (!isLiteral(first) || !isLiteral(last)) return s;
        auto data = std::make_shared<SetData>();
        for (const auto &[first, last] : s->elements) {
            const Value &a = static_cast<LiteralExpr *>(first.get())->value;
            // A single element becomes a range with equal ends: [1, 3..5] is stored as (1, 1) and
            // (3, 5). An empty set has no ranges.
            data->ranges.emplace_back(a, last ? static_cast<LiteralExpr *>(last.get())->value : a);
        }
        auto lit = std::make_unique<LiteralExpr>();
        lit->line = s->line;
        lit->column = s->column;
        lit->value = Value::set(std::move(data));
        return lit;
    }

    // Looks for the name among locals, then globals, then predefined constants, so nearer
    // declarations hide wider ones. Null is not an error: it tells parseDesignator to treat the
    // name as a call.
    ExprPtr resolveName(const Token &t) {
        QString key = upper(t.text);
        if (fn_) {
            auto local = locals_.constFind(key);
            if (local != locals_.cend()) {
                auto e = node<LocalExpr>(t);
                e->slot = local->slot;
                e->type = local->type;
                e->readOnly = local->readOnly;
                return e;
            }
            // Assignment to the function's own name sets its result.
            if (fn_->isFunction && key == upper(fn_->name) && at(Tok::Assign)) {
                auto e = node<LocalExpr>(t);
                e->slot = 0;
                e->type = fn_->slotTypes[0];
                return e;
            }
        }
        auto global = globals_.constFind(key);
        if (global != globals_.cend()) {
            if (global->kind == Symbol::Kind::FormatVar) {
                auto e = node<FormatVarExpr>(t);
                e->field = global->slot;
                return e;
            }
            auto e = node<GlobalExpr>(t);
            e->slot = global->slot;
            e->type = global->type;
            e->readOnly = global->readOnly;
            return e;
        }
        Value constant;
        if (builtinConstant(key, constant)) return literal(t, constant);
        return nullptr;
    }

    // Reads a name with any fields and indexes after it. Arguments are optional for a call, so a
    // routine name alone and the same name with () give the same node.
    ExprPtr parseDesignator() {
        const Token t = expect(Tok::Ident, "identificador");
        ExprPtr e = resolveName(t);
        if (!e) {
            auto call = node<CallExpr>(t);
            call->name = t.text;
            if (accept(Tok::LParen) && !accept(Tok::RParen)) {
                do {
                    call->args.push_back(parseExpression());
                } while (accept(Tok::Comma));
                expect(Tok::RParen, "')'");
            }
            // The raw pointer outlives the moves below because the node itself stays on the heap.
            // The node must stay in the tree until finish() has bound it, so an expression
            // containing calls must not be dropped.
            calls_.push_back(call.get());
            e = std::move(call);
        }
        DesignatorNesting nesting(*this);
        for (;;) {
            const Token s = cur();
            if (accept(Tok::Dot)) {
                nesting.link();
                auto f = node<FieldExpr>(s);
                f->name = upper(expect(Tok::Ident, "o nome de um campo").text);
                f->base = std::move(e);
                e = std::move(f);
            } else if (accept(Tok::LBracket)) {
                // Each index wraps the previous result, so a[i, j] builds the same nesting as
                // a[i][j].
                do {
                    nesting.link();
                    auto ix = node<IndexExpr>(s);
                    ix->index = parseExpression();
                    ix->base = std::move(e);
                    e = std::move(ix);
                } while (accept(Tok::Comma));
                expect(Tok::RBracket, "']'");
            } else {
                return e;
            }
        }
    }

    // ---- binding ----
    void finish() {
        // A forward declaration lacks its body if the table still leads to that very object; once
        // a body was read, the table points to another Function.
        for (const auto &f : unit_->functions)
            if (!f->defined && unit_->byName.value(upper(f->name)) == f.get())
                throw CompileError(
                    f->line, f->column,
                    QStringLiteral("Função declarada como forward sem corpo: '%1'").arg(f->name));
        for (CallExpr *call : calls_) bind(*call);
    }

    // Connects a call to its target and checks the arguments. A routine of the unit takes
    // precedence over a builtin of the same name. If neither is found, both pointers are left as
    // they were and no error is raised here.
    void bind(CallExpr &call) {
        QString key = upper(call.name);
        int count = int(call.args.size());
        // Bit i is set when argument i must be writable: for (a: Integer; var b: Integer) the mask
        // is 2.
        unsigned varMask = 0;
        if (const Function *f = unit_->byName.value(key)) {
            call.function = f;
            if (count != int(f->params.size()))
                throw CompileError(
                    call.line, call.column,
                    QStringLiteral("Número de parâmetros incorreto na chamada de '%1'").arg(call.name));
            for (int i = 0; i < count; ++i)
                if (f->params[size_t(i)].byRef) varMask |= 1u << std::min(i, 31);
        } else if (const Builtin *b = findBuiltin(key)) {
            call.builtin = b;
            if (count < b->minArgs || count > b->maxArgs)
                throw CompileError(
                    call.line, call.column,
                    QStringLiteral("Número de parâmetros incorreto na chamada de '%1'").arg(call.name));
            varMask = b->varMask;
        }
        // The mask is tested for the first 32 arguments only, as shifting a 32-bit value any
        // further is undefined.
        for (int i = 0; i < count && i < 32; ++i) {
            const Expr &arg = *call.args[size_t(i)];
            if ((varMask >> i & 1u) && !arg.writable())
                throw CompileError(
                    arg.line, arg.column,
                    QStringLiteral("O parâmetro %1 de '%2' deve ser uma variável").arg(i + 1).arg(call.name));
        }
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    std::unique_ptr<Unit> unit_;
    QHash<QString, Symbol> globals_;
    QHash<QString, Symbol> locals_;
    // Read-only flags of the routine being read, parallel to its parameters; cleared at the start
    // of each heading.
    std::vector<bool> paramReadOnly_;
    // The routine whose body is being read, or null at unit level; this is what selects the scope
    // in declare and resolveName. It does not own the routine.
    Function *fn_ = nullptr;
    int loopDepth_ = 0;
    int nesting_ = 0;
    // Calls in the order they were completed, so the arguments' calls come before the call that
    // contains them. The tree owns the nodes.
    std::vector<CallExpr *> calls_;
};

}  // namespace

// A parser serves one unit only, since run() moves the finished tree out of it. On an error the
// exception leaves and the partly built unit is destroyed with the parser.
std::unique_ptr<Unit> parseUnit(const QString &source) {
    return Parser(source).run();
}

}  // namespace qxs::pascal::detail
