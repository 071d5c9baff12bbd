/*
 * Loads the terminal's settings from the local tables into the global state, one step after
 * another through the single cursor Ado_Parametros. LeParametrosBD runs the device row, the
 * missing payment rows, the parameter rows and the sale screen in that order; the first step that
 * fails records its error and stops the rest, while values already stored stay. The server address
 * row also builds the connection, joining the address with the ini file and the secret store.
 */
#include "base/ParametrosBD.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/ErroConfiguracao.h"
#include "base/Instalacao.h"

#include <QLocale>

namespace lumivo::Funcoes_Genericas {

namespace {

const QString RotinaLeitura = QStringLiteral("LeParametrosBD(If.mdb)");
const QString ObsFormaPagamento = QStringLiteral("FORMA DE PAGAMENTO PROGRAMADA NO ECF");

// A field of the current row; a column the table lacks stops the read like a database error.
std::optional<QVariant> ler(const Cursor& c, const QString& coluna, FalhaLeitura& falha) {
    if (!c.temCampo(coluna)) {
        falha = falhaItemNaoEncontrado();
        return std::nullopt;
    }
    return c.campo(coluna);
}

// The shortest form drops needless decimals, so 18.0 gives "18" and 4.5 gives "4,5"; thousands
// carry no point.
QString numeroBrasileiro(double v) {
    QLocale br(QLocale::Portuguese, QLocale::Brazil);
    br.setNumberOptions(QLocale::OmitGroupSeparator);
    return br.toString(v, 'f', QLocale::FloatingPointShortest);
}

// REDE: on for any number but 0. A value that is not a number (the dialog only writes "1" and
// "0") leaves the terminal stand-alone, which deletes nothing and reaches no server.
bool redeLigada(const QString& valor) {
    if (valor.isEmpty())
        return false;
    const auto n = numeroDeTexto(valor);
    return n && *n != 0;
}

// The comparison is exact, case included; an unlisted name keeps the value passed in, which
// dispositivo has set to 0 when a device row exists.
int marcaBalanca(const QString& valor, int atual) {
    if (valor == QStringLiteral("Não Informada"))
        return 0;
    if (valor == QLatin1String("ELGIN") || valor == QLatin1String("TOLEDO") || valor == QLatin1String("URANO"))
        return 5;
    if (valor == QLatin1String("FILIZOLA"))
        return 4;
    return atual;
}

// One read of the settings. Its steps share the context's cursor, so opening a table replaces the
// row the previous step stood on; a step must finish with its row before another table is opened.
class Leitura {
public:
    explicit Leitura(Contexto& ctx) : m_ctx(ctx), m_g(*ctx.g), m_c(ctx.form2->Ado_Parametros) {}

    // False once a step failed, with m_falha set.
    bool dispositivo();
    bool completaFormasPagamento();
    bool parametros();
    bool telaVenda();
    const FalhaLeitura& falha() const { return m_falha; }

private:
    // The statement text is only recorded in SQL_Texto. What is read depends on the table, filter,
    // binds and order, so the two must be kept in step by hand.
    bool abrirTabela(const QString& sqlTexto, const QString& tabela, const QString& filtro = {},
                     const Parametros& binds = {}, const QString& ordem = {});
    // Answers false so that a step can record the database error and leave in one return.
    bool falhou(const ErroBanco& e) {
        m_falha = FalhaLeitura::de(e);
        return false;
    }
    bool aplicar(const QString& chave, const QString& valor);
    bool formaPagamento(int n, const QString& valor);

    Contexto& m_ctx;
    EstadoGlobal& m_g;
    Cursor& m_c;
    FalhaLeitura m_falha;
};

bool Leitura::abrirTabela(const QString& sqlTexto, const QString& tabela, const QString& filtro,
                          const Parametros& binds, const QString& ordem) {
    m_g.SQL_Texto = sqlTexto;
    if (!m_c.abrirTabela(tabela, filtro, binds, ordem))
        return falhou(m_c.erro());
    return true;
}

// Reads the port, the device technology and the national code from the first Tb_ECF row. The
// initialised flag and the scale brand are reset here, before parametros can set the brand again.
bool Leitura::dispositivo() {
    if (!abrirTabela(QStringLiteral("SELECT * FROM TB_ECF"), QStringLiteral("Tb_ECF"), {}, {},
                     QStringLiteral("ID_ECF")))
        return false;
    if (m_c.vazio()) {
        // First run: the set-up window and then the registration, which ends the program. Should
        // both come back, the read goes on without the device row.
        auto& janelas = janelasPrimeiraExecucao();
        if (janelas.Frm_PortaCOM)
            janelas.Frm_PortaCOM(m_ctx);
        MostraInstalacao(m_ctx);
        return true;
    }
    m_c.primeiro();
    m_g.ECFInicializado = 0;
    m_g.MarcaBalanca = 0;
    const auto porta = ler(m_c, QStringLiteral("PORTACOM"), m_falha);
    if (!porta)
        return false;
    // A row without a port is a valid end of this step: the technology and the code are not read,
    // and PortaECF keeps its value.
    if (porta->isNull())
        return true;
    const auto p = ConverteInteiro(*porta, m_falha);
    if (!p)
        return false;
    m_g.PortaECF = *p;
    const auto marca = ler(m_c, QStringLiteral("Marca"), m_falha);
    if (!marca)
        return false;
    // Once a port is set the brand is required; a Null here stops the whole load, so PARAMETROS is
    // not read either.
    if (marca->isNull()) {
        m_falha = falhaUsoInvalidoNulo();
        return false;
    }
    m_g.TecnologiaECF = marca->toString();
    const auto cod = ler(m_c, QStringLiteral("CodNacECF"), m_falha);
    if (!cod)
        return false;
    // Brings the code to exactly six characters, cut or filled with blanks: " 1234 " becomes
    // "1234" and two blanks.
    if (!cod->isNull())
        m_g.CodigoNacionalECF = cod->toString().trimmed().left(6).leftJustified(6, QLatin1Char(' '));
    return true;
}

// Runs before parametros, so the rows added here are already part of that read. A row that exists
// keeps its text, whatever it holds.
bool Leitura::completaFormasPagamento() {
    struct Linha {
        const char* chave;
        const char* valor;
    };
    static const Linha linhas[] = {{"FORMAP5", "CARTÃO DÉBITO"}, {"FORMAP6", "PIX"}};
    for (const Linha& l : linhas) {
        const QString chave = QString::fromLatin1(l.chave);
        if (!abrirTabela(QStringLiteral("SELECT * FROM PARAMETROS WHERE DESCRICAO = '%1'").arg(chave),
                         QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"), {{QStringLiteral(":d"), chave}}))
            return false;
        if (!m_c.vazio())
            continue;
        m_c.novo();
        m_c.definir(QStringLiteral("DESCRICAO"), chave);
        m_c.definir(QStringLiteral("VALOR"), QString::fromUtf8(l.valor));
        m_c.definir(QStringLiteral("OBS"), ObsFormaPagamento);
        if (!m_c.gravar())
            return falhou(m_c.erro());
    }
    return true;
}

// Stores the name of payment form n, which must lie between 0 and 10 as it indexes
// FormasPagamento. Form 0 keeps its blanks; the others are trimmed.
bool Leitura::formaPagamento(int n, const QString& valor) {
    if (n == 0) {
        m_g.FormasPagamento[0] = valor;
        return true;
    }
    QString nome = valor.trimmed();
    // The new name is saved through the shared cursor, which must still stand on the FORMAP4 row
    // that parametros is visiting. The next load finds it already renamed.
    if (n == 4 && nome == QLatin1String("CARTAO")) {
        nome = QStringLiteral("CARTÃO CRÉDITO");
        m_c.definir(QStringLiteral("VALOR"), nome);
        if (!m_c.gravar())
            return falhou(m_c.erro());
    }
    m_g.FormasPagamento[static_cast<size_t>(n)] = nome;
    // If both rows carry such a number, the one read later wins. The note that
    // completaFormasPagamento writes into OBS is plain words and so does not count.
    if (n == 4 || n == 5) {
        const auto obs = ler(m_c, QStringLiteral("OBS"), m_falha);
        if (!obs)
            return false;
        // Only a CNPJ written as plain digits counts; with its dots, slash and hyphen it does not.
        if (!obs->isNull() && EhNumerico(obs->toString().trimmed()))
            m_g.CNPJCredenciadora = obs->toString().trimmed();
    }
    return true;
}

// Sends one PARAMETROS row to its place in the global state. Keys are compared exactly, case
// included, and one that matches nothing, such as "FORMAP11", is passed over as a success. False
// means a value could not be used, with m_falha set.
bool Leitura::aplicar(const QString& chave, const QString& valor) {
    if (chave == QLatin1String("REDE")) {
        m_g.ModoRede = redeLigada(valor);
    } else if (chave == QLatin1String("PATHDADOS")) {
        m_g.PathDados = valor.trimmed();
    } else if (chave == QLatin1String("IPCONEXAO")) {
        const QString ip = valor.trimmed();
        // A blank address becomes the local machine, so the connection built next has a host.
        m_g.IPServidor = ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip;
        // ServidorBD must be built first, because the description below is taken from it.
        m_g.ServidorBD = MontaServidor(m_ctx, m_g.IPServidor);
        m_g.ConexaoServidor = FonteDados::doServidor(m_g.ServidorBD).descricao();
    } else if (chave == QLatin1String("TIPO")) {
        const auto v = ConverteByte(valor, m_falha);
        if (!v)
            return false;
        m_g.TipoEtiquetaBalanca = *v;
    } else if (chave == QLatin1String("TefPadrao")) {
        m_g.UsaTefPadrao = valor;
    } else if (chave == QLatin1String("TefTecBan")) {
        m_g.UsaTefTecBan = valor;
    } else if (chave == QLatin1String("TefHiper")) {
        m_g.UsaTefHiper = valor;
    } else if (chave == QLatin1String("BALANCA")) {
        m_g.ConfigBalanca = valor;
    } else if (chave == QLatin1String("BP")) {
        const auto v = ConverteByte(valor, m_falha);
        if (!v)
            return false;
        m_g.BalancaHabilitada = *v;
    } else if (chave == QLatin1String("BPC")) {
        // Depends on the BP value held at this moment, so the BP row has to come earlier in
        // ID_Parametro order to count in the same load. The text is split by position: "0312"
        // gives port "03" and model "12".
        if (!valor.isEmpty() && m_g.BalancaHabilitada == 1) {
            const auto porta = ConverteInteiro(valor.mid(0, 2), m_falha);
            if (!porta)
                return false;
            m_g.PortaBalanca = *porta;
            const auto modelo = ConverteInteiro(valor.mid(2, 2), m_falha);
            if (!modelo)
                return false;
            m_g.ModeloBalanca = *modelo;
        }
    } else if (chave == QLatin1String("MBalanca")) {
        // The raw field is read again because valor has already turned Null into an empty text.
        // Null, like an unlisted name, keeps the brand held.
        const auto bruto = ler(m_c, QStringLiteral("VALOR"), m_falha);
        if (!bruto)
            return false;
        if (!bruto->isNull())
            m_g.MarcaBalanca = marcaBalanca(bruto->toString(), m_g.MarcaBalanca);
    } else if (chave.startsWith(QLatin1String("FORMAP"))) {
        for (int n = 0; n <= 10; ++n)
            if (chave == QStringLiteral("FORMAP%1").arg(n))
                return formaPagamento(n, valor);
    } else if (chave.startsWith(QLatin1String("ALIQUOTA"))) {
        // The whole key is compared, so "ALIQUOTA1" is not taken for "ALIQUOTA16", and a number
        // outside 1 to 16 is passed over.
        for (int k = 1; k <= 16; ++k) {
            if (chave != QStringLiteral("ALIQUOTA%1").arg(k))
                continue;
            // The failure reason is set here because LeAliquota answers only true or false.
            if (!LeAliquota(m_g, k, valor)) {
                m_falha = falhaTipoIncompativel();
                return false;
            }
            return true;
        }
    }
    return true;
}

bool Leitura::parametros() {
    if (!abrirTabela(QStringLiteral("SELECT * FROM PARAMETROS"), QStringLiteral("PARAMETROS"), {}, {},
                     QStringLiteral("ID_Parametro")))
        return false;
    // Row order matters: a repeated key is applied again, and BPC depends on an earlier BP.
    for (m_c.primeiro(); !m_c.eof(); m_c.proximo()) {
        const auto chave = ler(m_c, QStringLiteral("DESCRICAO"), m_falha);
        if (!chave)
            return false;
        const auto valor = ler(m_c, QStringLiteral("VALOR"), m_falha);
        if (!valor)
            return false;
        // A Null value arrives as an empty text, which for REDE means stand-alone.
        if (!aplicar(chave->toString(), valor->isNull() ? QString() : valor->toString()))
            return false;
    }
    return true;
}

// An empty table keeps the layout held. A Null layout becomes 11 and is saved, so the next load
// reads it as an ordinary value.
bool Leitura::telaVenda() {
    if (!abrirTabela(QStringLiteral("SELECT * FROM Tb_ConVendas"), QStringLiteral("Tb_ConVendas"), {}, {},
                     QStringLiteral("ID_ConVendas")))
        return false;
    if (m_c.vazio())
        return true;
    m_c.primeiro();
    const auto tela = ler(m_c, QStringLiteral("TelaVenda"), m_falha);
    if (!tela)
        return false;
    if (tela->isNull()) {
        m_c.definir(QStringLiteral("TelaVenda"), 11);
        if (!m_c.gravar())
            return falhou(m_c.erro());
        m_g.LayoutTelaVenda = 11;
        return true;
    }
    const auto v = ConverteDouble(*tela, m_falha);
    if (!v)
        return false;
    m_g.LayoutTelaVenda = *v;
    return true;
}

} // namespace

JanelasPrimeiraExecucao& janelasPrimeiraExecucao() {
    // Created at the first call and shared by the whole process, so windows registered at start-up
    // are the ones the first run finds.
    static JanelasPrimeiraExecucao janelas;
    return janelas;
}

void MostraInstalacao(Contexto& ctx) {
    auto& janelas = janelasPrimeiraExecucao();
    // Calling an empty std::function would throw, hence the test before the call.
    if (janelas.Frm_Instala)
        janelas.Frm_Instala(ctx);
}

// The password is not looked at, so a login without one still counts as configured.
bool ServidorConfigurado(const ServidorConfig& s) {
    return !s.host.trimmed().isEmpty() && !s.banco.isEmpty() && !s.usuario.isEmpty();
}

// Combines the given address with the ini file and the secret store. A port, time-out or TLS mode
// that is absent or not accepted leaves the default that ServidorConfig starts with.
ServidorConfig MontaServidor(Contexto& ctx, const QString& ip) {
    const QString ini = InstalacaoConfig::arquivo(ctx.amb->pastaPrograma);
    const QString secao = QString::fromLatin1(SecaoServidor);
    auto le = [&](const char* chave) { return Arq_INI::ler(ini, secao, QString::fromLatin1(chave)).trimmed(); };
    ServidorConfig s;
    s.host = ip;
    s.banco = le("Banco");
    if (s.banco.isEmpty())
        s.banco = QString::fromLatin1(BancoServidorPadrao);
    bool ok = false;
    // toInt writes ok afresh at each call, so a bad port does not spoil the time-out read below. A
    // port of 70000 parses but fails the range test.
    const int porta = le("Porta").toInt(&ok);
    if (ok && porta > 0 && porta <= 65535)
        s.porta = porta;
    const int tempo = le("TempoConexao").toInt(&ok);
    if (ok && tempo > 0 && tempo <= 60)
        s.timeoutSegundos = tempo;
    // Only the driver's own words: the mode goes into the connect options.
    const QString ssl = le("SSL").toLower();
    static const QStringList modos = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                      QStringLiteral("require"), QStringLiteral("verify-ca"),
                                      QStringLiteral("verify-full")};
    if (modos.contains(ssl))
        s.modoSsl = ssl;
    // Without a secret store the login and password stay as ServidorConfig starts them.
    if (ctx.cofre) {
        s.usuario = ctx.cofre->ler(QString::fromLatin1(SegredoUsuarioServidor));
        s.senha = ctx.cofre->ler(QString::fromLatin1(SegredoSenhaServidor));
    }
    return s;
}

QString PastaDadosMapeada(const Contexto& ctx) {
    const QString p = ctx.g->PathDados.trimmed();
    return p.isEmpty() ? ctx.amb->raizWindows : ctx.amb->caminhoWindows(p);
}

bool LeAliquota(EstadoGlobal& g, int slot, const QString& valor) {
    // Slots count from 1 and the arrays from 0, so slot 16 is index 15.
    if (slot < 1 || slot > 16)
        return false;
    const auto i = static_cast<size_t>(slot - 1);
    if (valor.trimmed().isEmpty()) {
        g.TipoAliquota[i].clear();
        return true;
    }
    // The rate is parsed before anything is stored, so a bad one leaves both type and rate as they
    // were.
    const auto taxa = numeroDeTexto(valor.mid(1));
    if (!taxa)
        return false;
    g.TipoAliquota[i] = valor.left(1);
    g.ValorAliquota[i] = numeroBrasileiro(*taxa);
    return true;
}

bool LeParametrosBD(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // Names the running routine while the steps work. It is cleared on success and stays set on
    // failure, including while the error is shown.
    g.RotinaAtual = RotinaLeitura;
    Leitura l(ctx);
    if (!l.dispositivo() || !l.completaFormasPagamento() || !l.parametros() || !l.telaVenda()) {
        MostraErroConfiguracao(ctx, l.falha());
        return true;
    }
    g.RotinaAtual.clear();
    return true;
}

} // namespace lumivo::Funcoes_Genericas
