#!/usr/bin/env python3
"""Fails when two .cpp files of one folder of src/ declare the same file-scope name.

The program's code is compiled several files of a folder to a unit (src/CMakeLists.txt): there a
file's own names are seen by the files after it, and a name of one file's inner namespace silently
hides the outer name another file means. So every name a .cpp keeps to itself must be unique in
its folder (src/<sub>/ and src/<sub>/ui/ apart, as the units are grouped), whatever the split.

A file-scope name is one declared in a .cpp at namespace scope that is:
  - in an anonymous namespace (at any depth): functions, variables, types, aliases, enumerators;
  - `static`, or a `const`/`constexpr` variable (internal linkage without the keyword);
  - a struct, class, union or enum defined there, or a `using`/`typedef` alias;
  - a macro the file defines.

    nomes-arquivo.py [--lista] [raiz de src]    (--lista prints every file's names)
    nomes-arquivo.py --autoteste                 (checks the reader on small samples)
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

_TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\"\"|\S")
_CLASSES = {"struct", "class", "union", "enum"}
_PALAVRAS = {
    "const", "constexpr", "static", "inline", "extern", "volatile", "mutable", "unsigned", "signed",
    "thread_local", "typename", "auto", "void", "int", "char", "bool", "double", "float", "long",
    "short", "operator", "decltype", "noexcept", "override", "final", "consteval", "constinit",
}


def _sem_comentarios(texto):
    """Blanks comments, string and character literals; returns (code, macros defined)."""
    saida, macros = [], []
    i, n = 0, len(texto)
    inicio_linha = True
    while i < n:
        c = texto[i]
        if inicio_linha and c == "#":
            fim = i
            while fim < n and (texto[fim] != "\n" or texto[fim - 1] == "\\"):
                fim += 1
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", texto[i:fim])
            if m:
                macros.append(m.group(1))
            saida.append("\n" * texto.count("\n", i, fim))
            i = fim
            continue
        if c == "/" and texto.startswith("//", i):
            fim = texto.find("\n", i)
            i = n if fim < 0 else fim
            continue
        if c == "/" and texto.startswith("/*", i):
            fim = texto.find("*/", i + 2)
            saida.append("\n" * texto.count("\n", i, n if fim < 0 else fim))
            i = n if fim < 0 else fim + 2
            continue
        m = re.match(r'(?:u8|[uUL])?R"([^(\s]*)\(', texto[i:i + 24])
        if m and (i == 0 or not (texto[i - 1].isalnum() or texto[i - 1] == "_")):
            fim = texto.find(")" + m.group(1) + '"', i + m.end())
            saida.append('""' + "\n" * texto.count("\n", i, fim))
            i = fim + len(m.group(1)) + 2
            continue
        if c in "\"'":
            if c == "'" and re.search(r"(?<![\w.])\d[\w.']*$", texto[max(0, i - 40):i]):
                i += 1  # a digit separator: 1'000
                continue
            j = i + 1
            while j < n and texto[j] != c:
                j += 2 if texto[j] == "\\" else 1
            saida.append('""')
            i = j + 1
            continue
        saida.append(c)
        if c == "\n":
            inicio_linha = True
        elif not c.isspace():
            inicio_linha = False
        i += 1
    return "".join(saida), macros


def _fecha(toks, i):
    """Index of the bracket closing the one at toks[i]."""
    par = {"(": ")", "[": "]", "{": "}"}[toks[i]]
    abre, nivel = toks[i], 0
    for j in range(i, len(toks)):
        if toks[j] == abre:
            nivel += 1
        elif toks[j] == par:
            nivel -= 1
            if nivel == 0:
                return j
    return len(toks) - 1


def _sem_prefixos(decl):
    """The declaration without its `template <...>` headers and [[attributes]]."""
    while decl:
        if decl[0] == "template" and len(decl) > 1 and decl[1] == "<":
            nivel, k = 0, 1
            while k < len(decl):
                if decl[k] == "<":
                    nivel += 1
                elif decl[k] == ">":
                    nivel -= 1
                    if nivel == 0:
                        break
                k += 1
            decl = decl[k + 1:]
        elif isinstance(decl[0], tuple) and decl[0][0] == "[":
            decl = decl[1:]
        else:
            return decl
    return decl


def _eh_nome(t):
    return isinstance(t, str) and re.match(r"[A-Za-z_]\w*$", t) and t not in _PALAVRAS


def _tipo_chave(decl):
    """What a '{' after this declaration opens: namespace, extern, class, init or function."""
    decl = _sem_prefixos(decl)
    if decl[:1] == ["namespace"] or decl[:2] == ["inline", "namespace"]:
        return "namespace"
    if decl[:1] == ["extern"] and decl[1:2] == ['""']:
        return "extern"
    if "=" in decl:
        return "init"
    for t in decl:
        if isinstance(t, str) and t in _CLASSES:
            return "class"
        if isinstance(t, tuple) and t[0] == "(":
            return "function"
    return "init"


def _nomes_da_declaracao(decl, anonimo):
    """The file-scope names one namespace-scope declaration brings in."""
    decl = _sem_prefixos(decl)
    if not decl or decl[0] in ("friend", "static_assert"):
        return []
    # An alias is the same entity in every file that spells it alike: ("T", "= TipoCampo").
    if decl[:1] in (["namespace"], ["using"]) and len(decl) > 2 and _eh_nome(decl[1]) and decl[2] == "=":
        return [(decl[1], _texto(decl[2:]))]
    if decl[0] == "using":
        if decl[1:2] == ["namespace"] or len(decl) < 3:
            return []
        return [(decl[-2], _texto(decl[1:]))]  # using Outro::nome;
    if "typedef" in decl:
        nomes = [t for t in decl if _eh_nome(t)]
        for t in decl:
            if isinstance(t, tuple) and t[0] == "(":
                dentro = [x for x in t[1] if _eh_nome(x)]
                if t[1][:1] == ["*"] and dentro:
                    return [dentro[0]]
        return nomes[-1:]
    corpo = next((t for t in decl if isinstance(t, tuple) and t[0] == "{"), None)
    for k, t in enumerate(decl):
        if isinstance(t, tuple) and t[0] in "({":
            break
        if isinstance(t, str) and t in _CLASSES:
            if corpo is None:
                return []  # a forward declaration or an elaborated type
            resto = decl[k + 1:]
            escopado = resto[:1] in (["class"], ["struct"])
            if escopado:
                resto = resto[1:]
            if resto[1:2] == ["::"]:
                return []  # a member class defined outside its class
            nomes = [resto[0]] if resto and _eh_nome(resto[0]) else []
            if t == "enum" and not escopado:
                nomes += _enumeradores(corpo[1])
            return nomes
    # A function or a variable: the name is the last identifier before its parameters/initializer.
    nome, qualificado = None, False
    for k, t in enumerate(decl):
        if t in ("=", ";") or (isinstance(t, tuple)):
            break
        if t == "operator":
            return []
        if _eh_nome(t):
            nome, qualificado = t, k > 0 and decl[k - 1] == "::"
    if nome is None or qualificado:
        return []
    antes = decl[:decl.index(nome)]
    funcao = corpo is not None and "=" not in decl and any(
        isinstance(t, tuple) and t[0] == "(" for t in decl)
    if anonimo or "static" in antes:
        return [nome]
    if not funcao and "extern" not in antes and "inline" not in antes and (
            "const" in antes or "constexpr" in antes):
        k = decl.index(nome) + 1
        if k < len(decl) and (decl[k] == "=" or (isinstance(decl[k], tuple) and decl[k][0] in "{[")):
            return [nome]
    return []


def _texto(decl):
    return " ".join(t if isinstance(t, str) else t[0] + _texto(t[1]) for t in decl)


def _enumeradores(corpo):
    nomes, esperando = [], True
    for t in corpo:
        if esperando and _eh_nome(t):
            nomes.append(t)
            esperando = False
        elif t == ",":
            esperando = True
    return nomes


def _com_texto(nomes):
    return [n if isinstance(n, tuple) else (n, None) for n in nomes]


def nomes_do_arquivo(texto):
    """Every file-scope name a .cpp declares, in order, as (name, alias text or None)."""
    codigo, macros = _sem_comentarios(texto)
    toks = _TOKEN.findall(codigo)
    nomes = [(m, None) for m in macros]

    def escopo(i, anonimo):
        decl = []
        while i < len(toks):
            t = toks[i]
            if t == "}":
                return i + 1
            if t == ";":
                nomes.extend(_com_texto(_nomes_da_declaracao(decl + [";"], anonimo)))
                decl, i = [], i + 1
                continue
            if t in "([":
                j = _fecha(toks, i)
                decl.append((t, toks[i + 1:j]))
                i = j + 1
                continue
            if t == "{":
                tipo = _tipo_chave(decl)
                if tipo in ("namespace", "extern"):
                    limpo = _sem_prefixos(decl)
                    sem_nome = tipo == "namespace" and not any(_eh_nome(x) for x in limpo[1:])
                    i = escopo(i + 1, anonimo or sem_nome)
                    decl = []
                    continue
                j = _fecha(toks, i)
                decl.append(("{", toks[i + 1:j]))
                i = j + 1
                # A function's body ends it, unless a member initializer list goes on.
                if tipo == "function" and not (i < len(toks) and toks[i] in (",", "{")):
                    nomes.extend(_com_texto(_nomes_da_declaracao(decl, anonimo)))
                    decl = []
                continue
            decl.append(t)
            i += 1
        return i

    escopo(0, False)
    return nomes


def pastas(raiz):
    """The .cpp files of each folder, as the units group them."""
    grupos = defaultdict(list)
    for arquivo in sorted(Path(raiz).rglob("*.cpp")):
        grupos[arquivo.parent].append(arquivo)
    return grupos


def conflitos(raiz, lista=False):
    achados = []
    for pasta, arquivos in pastas(raiz).items():
        onde, como = defaultdict(list), defaultdict(set)
        for arquivo in arquivos:
            nomes = set(nomes_do_arquivo(arquivo.read_text(encoding="utf-8")))
            if lista:
                print(f"{arquivo}: {' '.join(sorted({n for n, _ in nomes}))}")
            for nome, texto in nomes:
                if arquivo not in onde[nome]:
                    onde[nome].append(arquivo)
                como[nome].add(texto)
        for nome, arquivos_do_nome in sorted(onde.items()):
            # One alias spelled alike in every file names one type: the unit sees it once.
            if len(arquivos_do_nome) > 1 and (len(como[nome]) > 1 or None in como[nome]):
                achados.append((nome, arquivos_do_nome))
    return achados


def autoteste():
    amostra = r'''
#define UM_MACRO(x) x
namespace lumivo {
namespace {
const QString kOK = QStringLiteral("OK { ; }");
QString ajuda(int a = 1, QString b = QString()) { return b.repeated(a); }
struct Linha { int x{0}; QString f() const { return {}; } };
enum Cor { Vermelho, Azul = 2 };
enum class Modo { Um, Dois };
using Mapa = QHash<QString, int>;
template <typename T = int> T dobro(T v) { return v * 2; }
auto soma = [](int a, int b) { return a + b; };
namespace interno { int profundo() { return 1; } }
} // namespace
static int contador = 0;
static void marca(const char* s) { (void)s; }
constexpr int kLimite = 10;
const char* const kNomes[] = {"a", "b"};
typedef int (*Ponteiro)(int);
int publica(int x) { return x; }
Classe::Classe() : m_a{1}, m_b(2) {}
void Classe::metodo() { static int local = 0; }
QString declarada(const QString& s);
const QString chamada(int);
const QRegularExpression kPadrao(R"(\d+{)");
const QString kMargem(5, u'{');
namespace CI = Comandos_Impressora;
using ArquivoFiscal::Linha;
using namespace driver;
struct Frente;
struct Classe::Interna { int y; };
extern "C" { static int cfun(void) { return 1'000; } }
} // namespace lumivo
'''
    esperados = {"UM_MACRO", "kOK", "ajuda", "Linha", "Cor", "Vermelho", "Azul", "Modo", "Mapa",
                 "dobro", "soma", "profundo", "contador", "marca", "kLimite", "kNomes", "Ponteiro",
                 "cfun", "CI", "Linha"}
    achados = {n for n, _ in nomes_do_arquivo(amostra)}
    if achados != esperados:
        print("reader wrong: missing", sorted(esperados - achados), "extra", sorted(achados - esperados))
        return 1
    print("reader right on the samples")
    return 0


def main(args):
    if args[:1] == ["--autoteste"]:
        return autoteste()
    lista = "--lista" in args
    args = [a for a in args if a != "--lista"]
    raiz = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "src"
    achados = conflitos(raiz, lista)
    for nome, arquivos in achados:
        print(f"{nome}: declared at file scope in " + ", ".join(str(a.relative_to(raiz)) for a in arquivos))
    if achados:
        print(f"{len(achados)} file-scope names repeat within a folder: files of one unit would share them")
        return 1
    print("no file-scope name repeats within a folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
