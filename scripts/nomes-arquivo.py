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


def _declaracoes(texto):
    """Each namespace-scope declaration of a file as (tokens, in an anonymous namespace, the named
    namespaces around it), and the macros it defines and the identifiers its code uses."""
    codigo, macros = _sem_comentarios(texto)
    toks = _TOKEN.findall(codigo)
    achadas = []

    def escopo(i, anonimo, caminho):
        decl = []
        while i < len(toks):
            t = toks[i]
            if t == "}":
                return i + 1
            if t == ";":
                achadas.append((decl + [";"], anonimo, caminho))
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
                    dentro = caminho + tuple(x for x in limpo[1:] if _eh_nome(x)) if tipo == "namespace" else caminho
                    i = escopo(i + 1, anonimo or sem_nome, dentro)
                    decl = []
                    continue
                j = _fecha(toks, i)
                decl.append(("{", toks[i + 1:j]))
                i = j + 1
                # A function's body ends it, unless a member initializer list goes on.
                if tipo == "function" and not (i < len(toks) and toks[i] in (",", "{")):
                    achadas.append((decl, anonimo, caminho))
                    decl = []
                continue
            decl.append(t)
            i += 1
        return i

    escopo(0, False, ())
    return achadas, macros, {t for t in toks if re.match(r"[A-Za-z_]\w*$", t)}


def nomes_do_arquivo(texto):
    """Every file-scope name a .cpp declares, in order, as (name, alias text or None)."""
    achadas, macros, _ = _declaracoes(texto)
    nomes = [(m, None) for m in macros]
    for decl, anonimo, _ in achadas:
        nomes.extend(_com_texto(_nomes_da_declaracao(decl, anonimo)))
    return nomes


def _funcao_externa(decl, anonimo):
    """The name of a function this namespace-scope declaration gives external linkage, or None:
    not in an anonymous namespace, not static, not a member or a qualified name, not an operator."""
    decl = _sem_prefixos(decl)
    if anonimo or not decl or decl[0] in ("friend", "static_assert", "using", "typedef", "namespace"):
        return None
    nome = None
    for k, t in enumerate(decl):
        if isinstance(t, tuple):
            if t[0] != "(" or nome is None:
                return None
            antes = decl[:k]
            if "static" in antes or "=" in antes or any(x in _CLASSES for x in antes if isinstance(x, str)):
                return None
            if k > 1 and (antes[-2] == "::" or antes[-2:-1] == ["~"]):
                return None
            return nome
        if t in ("=", ";", "operator", "extern"):
            return None
        nome = t if _eh_nome(t) else None if t != "::" else nome
    return None


def _usa_namespace(decl):
    """The namespace a `using namespace X;` at namespace scope brings in, or None."""
    decl = _sem_prefixos(decl)
    if decl[:2] == ["using", "namespace"]:
        return "".join(t for t in decl[2:] if isinstance(t, str) and t != ";")
    return None


_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def _cabecalhos(arquivo, raiz, vistos):
    """The project's headers a file includes, directly or through another header."""
    for nome in _INCLUDE.findall(arquivo.read_text(encoding="utf-8")):
        for base in (arquivo.parent, raiz):
            h = (base / nome).resolve()
            if h.suffix == ".h" and h.is_file():
                if h not in vistos:
                    vistos.add(h)
                    _cabecalhos(h, raiz, vistos)
                break
    return vistos


def pastas(raiz):
    """The .cpp files of each folder, as the units group them."""
    grupos = defaultdict(list)
    for arquivo in sorted(Path(raiz).rglob("*.cpp")):
        grupos[arquivo.parent].append(arquivo)
    return grupos


def conflitos(raiz, lista=False):
    achados = []
    raiz = Path(raiz).resolve()
    # Every function the project's headers declare at namespace scope: its header and namespace.
    do_cabecalho = defaultdict(set)
    for h in sorted(raiz.rglob("*.h")):
        for decl, anonimo, caminho in _declaracoes(h.read_text(encoding="utf-8"))[0]:
            f = _funcao_externa(decl, anonimo)
            if f:
                do_cabecalho[f].add((h, caminho))
    for pasta, arquivos in pastas(raiz).items():
        onde, como = defaultdict(list), defaultdict(set)
        lidos = {}
        for arquivo in arquivos:
            achadas, macros, usados = _declaracoes(arquivo.read_text(encoding="utf-8"))
            nomes, locais = [], {}
            for decl, anonimo, caminho in achadas:
                for n in _com_texto(_nomes_da_declaracao(decl, anonimo)):
                    nomes.append(n)
                    locais.setdefault(n[0], caminho)
            lidos[arquivo] = (achadas, set(macros), usados, locais)
            nomes = set(nomes) | {(m, None) for m in macros}
            if lista:
                print(f"{arquivo}: {' '.join(sorted({n for n, _ in nomes}))}")
            for nome, texto in nomes:
                if arquivo not in onde[nome]:
                    onde[nome].append(arquivo)
                como[nome].add(texto)
        for nome, arquivos_do_nome in sorted(onde.items()):
            # One alias spelled alike in every file names one type: the unit sees it once.
            if len(arquivos_do_nome) > 1 and (len(como[nome]) > 1 or None in como[nome]):
                achados.append((nome, "declared at file scope in", arquivos_do_nome))
        incluidos = set()
        for arquivo in arquivos:
            _cabecalhos(arquivo, raiz, incluidos)
        for arquivo, (achadas, macros, usados, locais) in lidos.items():
            outros = [o for o in arquivos if o != arquivo]
            # A macro replaces the same word in every later file of the unit.
            for m in sorted(macros):
                onde_usa = [o for o in outros if m in lidos[o][2]]
                if onde_usa:
                    achados.append((m, f"a macro of {arquivo.relative_to(raiz)} is a name in", onde_usa))
            # A file-local name in the namespace of a header's function of that name: another
            # file's unqualified call may pick it.
            for n, caminho in sorted(locais.items()):
                cabecalhos = sorted(h for h, c in do_cabecalho.get(n, ()) if h in incluidos and c == caminho)
                onde_usa = [o for o in outros if n in lidos[o][2]]
                if cabecalhos and onde_usa:
                    achados.append((n, f"file-local in {arquivo.relative_to(raiz)}, named like the function of "
                                    + ", ".join(str(h.relative_to(raiz)) for h in cabecalhos) + ", used in", onde_usa))
            for decl, anonimo, _ in achadas:
                # A function no header declares still overloads a later file's calls of its name.
                f = _funcao_externa(decl, anonimo)
                if f and f != "main" and any(isinstance(t, tuple) and t[0] == "{" for t in decl) \
                        and f not in do_cabecalho:
                    achados.append((f, "has external linkage but no header declares it, in", [arquivo]))
                # A using-directive reaches every later file of the unit (a folder of one file
                # has none).
                u = _usa_namespace(decl)
                if u and len(arquivos) > 1:
                    achados.append((u, "is brought in by a using-directive at namespace scope in", [arquivo]))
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
    # The checks across a folder's files, on a small folder.
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        pasta = Path(d) / "sub"
        pasta.mkdir()
        arquivos = {
            "Conta.h": "namespace lumivo { int conta(int v); class Caixa { public: int soma(); }; }\n",
            "A.cpp": '#include "Conta.h"\n#define LIMITE 3\nnamespace lumivo { namespace {\n'
                     "int conta(double v) { return LIMITE + v; }\nint soma() { return 1; }\n} }\n",
            "B.cpp": '#include "Conta.h"\nnamespace lumivo { int conta(int v) { return v > LIMITE; }\n'
                     "int Caixa::soma() { return conta(2) + soma(); }\n}\n",
            "C.cpp": "namespace lumivo { void solta(int) {}\nstruct T { T(); ~T(); };\nT::T() {}\nT::~T() {}\n}\n",
            "D.cpp": "namespace lumivo { using namespace Outro;\nvoid f() { using namespace Dentro; } }\n",
        }
        for nome, texto in arquivos.items():
            (pasta / nome).write_text(texto, encoding="utf-8")
        achados = {(n, como.split(" ")[0]) for n, como, _ in conflitos(Path(d))}
        esperados = {("LIMITE", "a"), ("conta", "file-local"), ("solta", "has"), ("f", "has"),
                     ("Outro", "is")}
        if achados != esperados:
            print("folder checks wrong: missing", sorted(esperados - achados), "extra", sorted(achados - esperados))
            return 1
    print("reader right on the samples")
    return 0


def main(args):
    if args[:1] == ["--autoteste"]:
        return autoteste()
    lista = "--lista" in args
    args = [a for a in args if a != "--lista"]
    raiz = (Path(args[0]) if args else Path(__file__).parent.parent / "src").resolve()
    achados = conflitos(raiz, lista)
    for nome, como, arquivos in achados:
        print(f"{nome}: {como} " + ", ".join(str(a.relative_to(raiz)) for a in arquivos))
    if achados:
        print(f"{len(achados)} names would reach another file of its unit: files of one unit would share them")
        return 1
    print("no file-scope name reaches another file of its folder")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
