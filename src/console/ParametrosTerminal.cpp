/*
 * Holds the logic behind the terminal's parameter dialog, apart from its widgets: it turns stored
 * settings into a ValoresParametros, checks and saves an edited one, and runs the maintenance
 * buttons. carregar must come first, because it also records the network values that GuardaAbaRede
 * compares and the ID_TEF flag that gravarLocal reads. A save goes from btOK_Click through
 * GravaParametros to gravarLocal, with checks before any write and one transaction around the
 * rows. Many settings also live in the global state, which is updated along the way and partly put
 * back when the save fails. Device commands and program exit go through replaceable function
 * members.
 */
#include "console/ParametrosTerminal.h"

#include "base/Arq_INI.h"
#include "base/ConfiguracaoNFe.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Utilidades.h"
#include "console/Console.h"
#include "device/Comandos_Impressora.h"
#include "device/PortaSerial.h"
#include "fiscalday/Atualiza_Tb_ECF_Servidor.h"
#include "fiscalops/OperacoesFiscais.h"
#include "tef/Tef.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

namespace lumivo {

namespace {

// Written to the OBS column of FORMAP4 when no numeric CNPJ is given. Being non-numeric, it is
// read back by carregar as an empty CNPJ.
const QString ObsFormaProgramada = QStringLiteral("FORMA DE PAGAMENTO PROGRAMADA NO ECF");
const QString ObsMarcaBalanca = QStringLiteral("ELGIN(4) / FILIZOLA(4) / TOLEDO(4) / URANO(5)");
const QString TextoErroBalanca = QStringLiteral("Erro configuração Balança Pesadora!");
const QString TextoErroAtualizar = QStringLiteral("Erro ao Atualizar Parametros!");

bool numerico(const QString& s) {
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok && !s.trimmed().isEmpty();
}

bool soDigitos(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(s).hasMatch();
}

// A stored PARAMETROS row, as the dialog's cursor sees it.
struct Linha {
    // Both columns are kept because FORMAP4 carries its value in OBS, while the other keys are
    // read from VALOR.
    QVariant valor, obs;
};

// The dialog's own read of PARAMETROS: the first row of each key, as the cursor's search finds it.
bool lerParametros(Contexto& ctx, QHash<QString, Linha>& linhas, QString& erro) {
    Cursor BDLocal(QStringLiteral("frmParametro.BDLocal"));
    BDLocal.apontar(FonteDados::local(ctx.amb->pastaPrograma));
    if (!BDLocal.abrir(QStringLiteral("SELECT * FROM PARAMETROS ORDER BY ID_Parametro"))) {
        erro = BDLocal.erro().descricao;
        return false;
    }
    for (BDLocal.primeiro(); !BDLocal.eof(); BDLocal.proximo()) {
        const QString chave = BDLocal.texto(QStringLiteral("DESCRICAO"));
        // With duplicate keys the row with the lowest ID_Parametro wins. gravarLocal orders by the
        // same column and takes the first row, so the row read is also the row written.
        if (!linhas.contains(chave))
            linhas.insert(chave, {BDLocal.campo(QStringLiteral("VALOR")), BDLocal.campo(QStringLiteral("OBS"))});
    }
    return true;
}

bool nulo(const QVariant& v) { return v.isNull() || !v.isValid(); }

} // namespace

// The default actions are set here and can be replaced afterwards. Two of them capture this, so a
// copied object would carry actions that still point at the original.
FrmParametrosLogica::FrmParametrosLogica(Contexto& ctx) : m_ctx(ctx) {
    encerrar = [this] {
        if (m_ctx.console)
            m_ctx.console->janelas().EncerraPrograma();
    };
    ProgramaHorarioVerao = Comandos_Impressora::ProgramaHorarioVerao;
    CancelaCupomAtual = Comandos_Impressora::CancelaCupomAtual;
    ReducaoZ = [](Contexto& c) { return Comandos_Impressora::ReducaoZ(c); };
    ReducaoZPendente = Funcoes_Genericas::ReducaoZPendente;
    // The right as the console asks for it: granted when access control is off or the user holds
    // it, otherwise through an authoriser's password.
    autorizar = [this](const QString& direito, int permissao, bool semprePergunta) {
        // permissao is the user's own right, and nonzero grants at once. With semprePergunta set,
        // switched-off access control no longer grants it, and the authorisation dialog is needed.
        EstadoGlobal& g = *m_ctx.g;
        if (permissao != 0 || (!semprePergunta && g.ControleAcesso != 1))
            return true;
        // Without a console there is no dialog to ask with, so the right is refused.
        if (!m_ctx.console)
            return false;
        // Cleared before the dialog, so that an earlier authorisation cannot count for this
        // request.
        g.AutorizacaoConcedida = 0;
        m_ctx.console->janelas().Frm_Login_Autorizacao(direito);
        return g.AutorizacaoConcedida == 1;
    };
    // Started detached, so it keeps running after the console ends, with its own folder as working
    // directory.
    iniciarPrograma = [](const QString& programa) {
        return QProcess::startDetached(programa, {}, QFileInfo(programa).absolutePath());
    };
    Atualiza_Tb_ECF_Servidor = PAF::Atualiza_Tb_ECF_Servidor;
}

QString FrmParametrosLogica::titulo() const { return m_ctx.g->TituloSistema; }

// ---- lists and formats ----

QStringList FrmParametrosLogica::listaPortas() {
    // The position in this list is the port number that is stored: 0 is "(Selecione)", 1 to 10 are
    // COM1: to COM10: and 11 is USB:. Reordering it would change the meaning of saved values.
    QStringList l{QStringLiteral("(Selecione)")};
    for (int i = 1; i <= 10; ++i)
        l << QStringLiteral("COM%1:").arg(i);
    l << QStringLiteral("USB:");
    return l;
}

QStringList FrmParametrosLogica::listaTamanhos() {
    QStringList l;
    for (int i = 4; i <= 10; ++i)
        l << QString::number(i);
    return l;
}

QStringList FrmParametrosLogica::listaTipos() {
    return {QStringLiteral("(Selecione)"), QStringLiteral("Quantidade"), QStringLiteral("Valor")};
}

// The two-digit form matters: the save takes the two characters after "COM", so "COM03" gives
// "03", and carregar puts "COM" back in front.
QStringList FrmParametrosLogica::listaPortasBalanca() {
    QStringList l{QStringLiteral("(Selecione)")};
    for (int i = 1; i <= 16; ++i)
        l << QStringLiteral("COM%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

QStringList FrmParametrosLogica::listaParametrosBalanca() {
    QStringList l;
    for (int i = 1; i <= 6; ++i)
        l << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

QStringList FrmParametrosLogica::listaMarcasBalanca() {
    return {QStringLiteral("Não Informada"), QStringLiteral("FILIZOLA"), QStringLiteral("TOLEDO"),
            QStringLiteral("URANO"), QStringLiteral("ELGIN")};
}

// Pads with zeros on the left and never shortens: with three digits "7" becomes "007" and "1234"
// stays as it is. A fraction is cut off, so "12.7" gives "012". Text that is not a number,
// including empty text, is returned unchanged.
static QString formataZeros(const QString& texto, int digitos) {
    if (!numerico(texto))
        return texto;
    const double n = texto.trimmed().toDouble();
    return QStringLiteral("%1").arg(static_cast<qlonglong>(n), digitos, 10, QLatin1Char('0'));
}

QString FrmParametrosLogica::formataSerie(const QString& texto) { return formataZeros(texto, 3); }
QString FrmParametrosLogica::formataIdentificador(const QString& texto) { return formataZeros(texto, 6); }

// ---- load ----

bool FrmParametrosLogica::carregar(ValoresParametros& v) {
    // Loading is not free of side effects: besides v it sets the balance type and brand and the
    // CNPJ in the global state, and it refreshes the NFC-e globals.
    EstadoGlobal& g = *m_ctx.g;
    QHash<QString, Linha> p;
    QString erro;
    // On a failed read the method leaves before touching v, and the values recorded for
    // GuardaAbaRede stay as they were.
    if (!lerParametros(m_ctx, p, erro)) {
        m_ctx.msg->mostrar({QStringLiteral("ERRO"),
                            QStringLiteral("PROBLEMAS COM A CONEXÃO COM O BD!\n\nFavor contactar Suporte. E repassar as "
                                           "informacoes abaixo:\n\nCódigo do Erro: %1\nDescricao do Erro: %2\nRotina: "
                                           "frmParametro_Load\n")
                                .arg(-1)
                                .arg(erro),
                            Icone::Critico, Botoes::Ok, 1});
        return false;
    }
    // Keeps a missing row (nullopt) apart from a row whose VALOR is null. For most keys a missing
    // row leaves the field of v as the caller passed it.
    auto valor = [&](const char* chave) -> std::optional<QVariant> {
        const auto it = p.constFind(QString::fromLatin1(chave));
        if (it == p.constEnd())
            return std::nullopt;
        return it->valor;
    };

    v.Lbl_Marca = g.TecnologiaECF;
    v.Lbl_ModeloIF = g.ModeloECF;
    // Anything outside the list of ports becomes -1, no selection, which GravaParametros refuses
    // until a port is chosen.
    v.cboPorta = (g.PortaECF >= 0 && g.PortaECF <= 11) ? g.PortaECF : -1;

    if (const auto r = valor("REDE"))
        v.chkRede = r->toString() == QLatin1String("1");
    if (const auto r = valor("IPCONEXAO"); r && !nulo(*r))
        v.Txt_IPConexao = r->toString().trimmed();
    // Any number equal to zero, such as "0" or "00", means Quantidade; everything else, even text
    // that is not a number, means Valor.
    if (const auto r = valor("TIPO"); r && !nulo(*r)) {
        const bool zero = numerico(r->toString()) && r->toString().trimmed().toDouble() == 0;
        g.TipoEtiquetaBalanca = zero ? 0 : 1;
        v.cboTipo = zero ? QStringLiteral("Quantidade") : QStringLiteral("Valor");
    }
    // One character per length: "47" gives code 4 and value 7. A null VALOR gives those same two
    // defaults, while a missing row sets neither field.
    if (const auto r = valor("BALANCA")) {
        if (nulo(*r)) {
            v.Cmb_BalancaBarras_Cod = QStringLiteral("4");
            v.Cmb_BalancaBarras_Val = QStringLiteral("7");
        } else {
            const QString s = r->toString();
            v.Cmb_BalancaBarras_Cod = s.mid(0, 1);
            v.Cmb_BalancaBarras_Val = s.mid(1, 1);
        }
    }
    if (const auto r = valor("BP"); r && !nulo(*r)) {
        v.Chk_Pesadora = r->toString() != QLatin1String("0");
        if (v.Chk_Pesadora) {
            // BPC is the port number followed by the parameter, two characters each: "0103" gives
            // COM01 and 01's neighbour 03. It is read only when BP is on, so an unticked scale
            // shows no stored port.
            if (const auto c = valor("BPC"); c && !nulo(*c)) {
                const QString s = c->toString();
                v.Cmb_BalancaPesadora_Porta = QStringLiteral("COM") + s.mid(0, 2);
                v.Cmb_BalancaPesadora_Par = s.mid(2, 2);
            }
        }
    }
    if (const auto r = valor("MBalanca")) {
        if (nulo(*r)) {
            g.MarcaBalanca = 0;
        } else {
            static const QList<QPair<QString, int>> marcas = {
                {QStringLiteral("Não Informada"), 0}, {QStringLiteral("ELGIN"), 5}, {QStringLiteral("FILIZOLA"), 4},
                {QStringLiteral("TOLEDO"), 5},        {QStringLiteral("URANO"), 5}};
            const QString m = r->toString().trimmed();
            // The name must match exactly after trimming. An unknown brand leaves both the field
            // and the global code as they were.
            for (const auto& [nome, codigo] : marcas)
                if (m == nome) {
                    v.Combo_Marca_Balanca = m;
                    g.MarcaBalanca = codigo;
                    break;
                }
        }
    }
    v.Chk_Padrao = valor("TefPadrao").value_or(QVariant()).toString() == QLatin1String("1");
    v.Chk_TecBan = valor("TefTecBan").value_or(QVariant()).toString() == QLatin1String("1");
    v.Chk_Hiper = valor("TefHiper").value_or(QVariant()).toString() == QLatin1String("1");
    // Remembers whether the ID_TEF row existed at load; gravarLocal adds it only when this is "0"
    // and a manager is ticked.
    IdTefExistente = p.contains(QStringLiteral("ID_TEF")) ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto r = valor("PATHDADOS"); r && !nulo(*r))
        v.txtMapeamento = r->toString(); // as stored, untrimmed
    if (const auto it = p.constFind(QStringLiteral("FORMAP4")); it != p.constEnd()) {
        const QString obs = it->obs.toString().trimmed();
        g.CNPJCredenciadora = numerico(obs) ? obs : QString();
        v.Msk_CNPJ_Cartao = g.CNPJCredenciadora;
    }

    // The NFC-e settings from the local row; a failed read leaves what the globals hold.
    (void)Funcoes_Genericas::LeConfiguracaoNFCe(m_ctx);
    v.Txt_Serie = formataSerie(g.SerieNFCe);
    v.Txt_LogoMarca = g.LogoTipoNFCe;
    // A value other than 0 or 1 becomes -1, neither option chosen. The save turns everything but 0
    // into 1, so an untouched -1 is stored as 1.
    v.tipoEmissao = (g.TipoEmissaoNFCe == 0 || g.TipoEmissaoNFCe == 1) ? g.TipoEmissaoNFCe : -1;
    v.Chk_ZararTotalizadores = g.AutorizaTotalizadoresZerados;
    v.Txt_Identificador = formataIdentificador(g.IdTokenNFCe);
    v.Txt_Token = g.TokenNFCe;
    v.cbbImpressoras = g.ImpressoraDANFe;
    v.Cmb_NFiscal = g.ImpressoraNaoFiscal;
    v.Chk_Imprimir_NFiscal = g.ConfirmaImpressaoNaoFiscal;
    v.Chk_Imprimir_Fiscal = g.ConfirmaImpressaoFiscal;

    // The baseline for GuardaAbaRede, renewed after each successful save.
    RedeSalva = v.chkRede ? 1 : 0;
    MapeamentoSalvo = v.txtMapeamento;
    return true;
}

bool FrmParametrosLogica::modeloHabilitado() const { return m_ctx.g->NivelAcesso == QLatin1String("G"); }
bool FrmParametrosLogica::redeSempreHabilitada() const { return m_ctx.g->NivelAcesso == QLatin1String("G"); }
// At load only the support technician may change the mapping; ticking "Sistema em Rede" enables it.
bool FrmParametrosLogica::mapeamentoHabilitado() const { return redeSempreHabilitada(); }
bool FrmParametrosLogica::abaNFCeVisivel() const { return m_ctx.g->TecnologiaECF == QLatin1String("NFC-e"); }

// Depends on the exact text of the panel's status, so changing that text elsewhere means changing
// it here. Without a console the button stays enabled.
bool FrmParametrosLogica::horarioVeraoHabilitado() const {
    const Console* c = m_ctx.console;
    return !(c && c->painel().txtStatus == QStringLiteral(">>> NÃO INICIALIZADA <<<"));
}

// ---- network-tab guard ----

bool FrmParametrosLogica::GuardaAbaRede(int abaAnterior, const ValoresParametros& v) {
    if (abaAnterior != 0)
        return false;
    if (v.txtMapeamento == MapeamentoSalvo && (v.chkRede ? 1 : 0) == RedeSalva)
        return false;
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema,
                        QStringLiteral("Você alterou os parâmetros de Rede.\r\nFavor gravar estes dados para prosseguir."),
                        Icone::Nenhum, Botoes::Ok, 1});
    return true;
}

// ---- save ----

bool FrmParametrosLogica::recusa(const QString& texto) {
    m_ctx.msg->erro(texto, titulo());
    return false;
}

// Recusado means a value was turned down before any write, Falhou that the transaction was undone,
// and Encerrar that the device table was unusable and the exit has already been requested.
FrmParametrosLogica::Gravacao FrmParametrosLogica::GravaParametros(const ValoresParametros& v) {
    EstadoGlobal& g = *m_ctx.g;
    Cursor& c = m_ctx.form2->Ado_Parametros;

    // Values the tables cannot hold faithfully are refused before anything is written.
    const bool precisaPorta = g.TecnologiaECF != QLatin1String("NFC-e");
    if (v.cboPorta < 0 || v.cboPorta > 11 || (precisaPorta && v.cboPorta == 0)) {
        recusa(QStringLiteral("Selecione a Porta da Impressora Fiscal!"));
        return Gravacao::Recusado;
    }
    // BALANCA holds one digit per length: "10", or one length without the other, could not be
    // read back. Neither chosen (no row at load) leaves the row as it is.
    const bool semBalanca = v.Cmb_BalancaBarras_Cod.isEmpty() && v.Cmb_BalancaBarras_Val.isEmpty();
    // "4" with "7" passes, while "10" with "7", or an empty code with "7", is refused.
    for (const QString* t : {&v.Cmb_BalancaBarras_Cod, &v.Cmb_BalancaBarras_Val})
        if (!semBalanca && (t->size() != 1 || !soDigitos(*t))) {
            recusa(QStringLiteral("Tamanho do Código/Valor da Balança deve ter um dígito (4 a 9)!"));
            return Gravacao::Recusado;
        }
    if (v.Chk_Pesadora) {
        const QString porta = v.Cmb_BalancaPesadora_Porta.trimmed();
        const QString par = v.Cmb_BalancaPesadora_Par.trimmed();
        // Skips the "COM" prefix, so "COM03" leaves "03". The entry "(Selecione)" leaves "le",
        // which is not digits and is refused.
        const QString numero = porta.mid(3, 2).trimmed();
        if (porta.isEmpty() || par.isEmpty() || !soDigitos(numero) || !soDigitos(par) || par.size() != 2) {
            recusa(TextoErroBalanca);
            return Gravacao::Recusado;
        }
    }

    // Tb_ECF must hold the terminal's one device row.
    if (!c.abrir(QStringLiteral("SELECT COUNT(*) AS N FROM Tb_ECF")) || c.campo(QStringLiteral("N")).toInt() != 1) {
        Funcoes_Genericas::GravaLog(m_ctx, TextoErroAtualizar + QStringLiteral(" Tb_ECF sem exatamente um registro ") +
                                               c.erro().descricao);
        m_ctx.msg->erro(TextoErroAtualizar, titulo());
        if (encerrar)
            encerrar();
        return Gravacao::Encerrar;
    }

    // The managers' folders: a ticked manager without its folder is stored off, after its box.
    struct Tef {
        bool marcado;
        const char* pasta;
        const char* mensagem;
    };
    const Tef tefs[] = {{v.Chk_Padrao, "C:\\TEF_DIAL", "TEF Padrão não instalado neste Terminal!"},
                        {v.Chk_TecBan, "C:\\TEF_DISC", "TEF TECBAN não instalado neste Terminal!"},
                        {v.Chk_Hiper, "C:\\HiperTEF", "TEF HIPERCard não instalado neste Terminal!"}};
    // Filled in the order of tefs, which gravarLocal relies on: positions 0, 1 and 2 go to
    // TefPadrao, TefTecBan and TefHiper.
    QStringList tef;
    for (const Tef& t : tefs) {
        const QString pasta = m_ctx.amb->caminhoWindows(QString::fromLatin1(t.pasta));
        const bool existe = QFileInfo(pasta).isDir();
        // Overwritten on each pass, so after the loop it tells only about the last folder checked.
        g.ArquivoLocalizado = existe ? QFileInfo(pasta).fileName() : QString();
        if (t.marcado && !existe)
            m_ctx.msg->erro(QString::fromUtf8(t.mensagem), titulo());
        tef << ((t.marcado && existe) ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // The NFC-e globals take the dialog's values for the save; kept to be put back if it fails.
    const EstadoGlobal antes = g;
    g.SerieNFCe = v.Txt_Serie;
    g.LogoTipoNFCe = v.Txt_LogoMarca;
    g.TipoEmissaoNFCe = v.tipoEmissao == 0 ? 0 : 1;
    g.AutorizaTotalizadoresZerados = v.Chk_ZararTotalizadores;
    g.IdTokenNFCe = formataIdentificador(v.Txt_Identificador);
    g.TokenNFCe = v.Txt_Token.trimmed();
    g.ImpressoraDANFe = v.cbbImpressoras;
    g.ImpressoraNaoFiscal = v.Cmb_NFiscal;
    g.ConfirmaImpressaoNaoFiscal = v.Chk_Imprimir_NFiscal;
    g.ConfirmaImpressaoFiscal = v.Chk_Imprimir_Fiscal;
    auto restauraNFCe = [&] {
        g.SerieNFCe = antes.SerieNFCe;
        g.LogoTipoNFCe = antes.LogoTipoNFCe;
        g.TipoEmissaoNFCe = antes.TipoEmissaoNFCe;
        g.AutorizaTotalizadoresZerados = antes.AutorizaTotalizadoresZerados;
        g.IdTokenNFCe = antes.IdTokenNFCe;
        g.TokenNFCe = antes.TokenNFCe;
        g.ImpressoraDANFe = antes.ImpressoraDANFe;
        g.ImpressoraNaoFiscal = antes.ImpressoraNaoFiscal;
        g.ConfirmaImpressaoNaoFiscal = antes.ConfirmaImpressaoNaoFiscal;
        g.ConfirmaImpressaoFiscal = antes.ConfirmaImpressaoFiscal;
    };
    // The NFC-e row, Tb_ECF and every PARAMETROS row are one save of the local database: the
    // NFC-e save and the rows below join this transaction.
    Transacao tudo(c.banco());
    // The single way out once the transaction object exists: it undoes the rows and the globals
    // together, so memory and database keep agreeing, and then logs and shows the reason.
    auto falhou = [&](const QString& motivo) {
        tudo.rollback();
        restauraNFCe();
        Funcoes_Genericas::GravaLog(m_ctx, TextoErroAtualizar + QStringLiteral(" Os parâmetros não foram alterados: ") +
                                               motivo);
        m_ctx.msg->erro(TextoErroAtualizar + QStringLiteral("\r\nOs parâmetros não foram alterados.\r\n") + motivo,
                        titulo());
        return Gravacao::Falhou;
    };
    if (!tudo.iniciada())
        return falhou(QStringLiteral("Transação não iniciada"));
    // A returned value means failure. This call receives only the context, so the globals must
    // already hold the dialog's values.
    if (const auto f = Funcoes_Genericas::GravaConfiguracaoNFCe(m_ctx))
        return falhou(f->descricao);
    QString erro;
    if (!gravarLocal(v, tef, erro))
        return falhou(erro);
    if (!tudo.commit())
        return falhou(QStringLiteral("Falha ao confirmar a gravação."));
    // Set only after the commit, so a failed save needs no restoring of these two.
    g.PortaECF = v.cboPorta;
    g.CNPJCredenciadora = v.Msk_CNPJ_Cartao.trimmed();
    // The serial printer's port is opened again, on the new setting, by the next initialisation.
    if (auto* porta = dynamic_cast<PortaSerial*>(m_ctx.MSComm1))
        porta->desconectar();

    // Called after the local commit, so it never runs for values that were rolled back.
    if (v.chkRede && Atualiza_Tb_ECF_Servidor)
        Atualiza_Tb_ECF_Servidor(m_ctx);
    // From here GuardaAbaRede sees no pending change until the network fields are edited again.
    MapeamentoSalvo = v.txtMapeamento;
    RedeSalva = v.chkRede ? 1 : 0;
    Arq_INI::ConfiguraBemaFI(m_ctx);
    return Gravacao::Gravado;
}

// Tb_ECF and every PARAMETROS row in one transaction of the local database.
bool FrmParametrosLogica::gravarLocal(const ValoresParametros& v, const QStringList& tef, QString& erro) {
    Cursor& c = m_ctx.form2->Ado_Parametros;
    ErroBanco e;
    QSqlDatabase db = c.banco(&e);
    if (!db.isOpen()) {
        erro = e.descricao;
        return false;
    }
    Transacao t(db);
    if (!t.iniciada()) {
        erro = QStringLiteral("Transação não iniciada");
        return false;
    }
    auto falha = [&] {
        erro = c.erro().descricao;
        return false;
    };

    m_ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM Tb_ECF");
    if (!c.abrirTabela(QStringLiteral("Tb_ECF")) || c.contagem() != 1)
        return falha();
    // The cursor is shared and grava reopens it on PARAMETROS, so the port has to be written
    // before the first call of grava.
    c.primeiro();
    c.definir(QStringLiteral("PORTACOM"), v.cboPorta);
    if (!c.gravar())
        return falha();

    // One key: its row found (or added) and the columns written.
    auto grava = [&](const QString& chave, const QVariantMap& colunas, const QVariantMap& novos = {}) {
        if (!c.abrirTabela(QStringLiteral("PARAMETROS"), QStringLiteral("DESCRICAO = :d"), {{QStringLiteral(":d"), chave}},
                           QStringLiteral("ID_Parametro")))
            return false;
        if (c.vazio()) {
            c.novo();
            c.definir(QStringLiteral("DESCRICAO"), chave);
            for (auto it = novos.begin(); it != novos.end(); ++it)
                c.definir(it.key(), it.value());
        } else {
            c.primeiro();
        }
        for (auto it = colunas.begin(); it != colunas.end(); ++it)
            c.definir(it.key(), it.value());
        return c.gravar();
    };
    auto valor = [](const QString& s) { return QVariantMap{{QStringLiteral("VALOR"), s}}; };
    const QString um = QStringLiteral("1"), zero = QStringLiteral("0");

    if (!grava(QStringLiteral("REDE"), valor(v.chkRede ? um : zero)) ||
        !grava(QStringLiteral("PATHDADOS"), valor(v.txtMapeamento.trimmed())) ||
        !grava(QStringLiteral("IPCONEXAO"), valor(v.Txt_IPConexao.trimmed())))
        return falha();
    // With "(Selecione)" or nothing chosen, the TIPO row keeps its earlier value.
    if (v.cboTipo == QLatin1String("Quantidade") || v.cboTipo == QLatin1String("Valor"))
        if (!grava(QStringLiteral("TIPO"), valor(v.cboTipo == QLatin1String("Quantidade") ? zero : um)))
            return falha();
    if (!grava(QStringLiteral("TefPadrao"), valor(tef.value(0))) ||
        !grava(QStringLiteral("TefTecBan"), valor(tef.value(1))) ||
        !grava(QStringLiteral("TefHiper"), valor(tef.value(2))) ||
        !grava(QStringLiteral("BP"), valor(v.Chk_Pesadora ? um : zero)))
        return falha();
    const QString balanca = v.Cmb_BalancaBarras_Cod + v.Cmb_BalancaBarras_Val;
    if (!balanca.isEmpty() && !grava(QStringLiteral("BALANCA"), valor(balanca)))
        return falha();
    // When the scale is unticked, BPC is left alone and the earlier port and parameter stay
    // stored. When ticked, "COM03" with "02" is written as "0302", the form carregar splits again.
    if (v.Chk_Pesadora) {
        const QString numero = v.Cmb_BalancaPesadora_Porta.trimmed().mid(3, 2).trimmed();
        const QString bpc = QStringLiteral("%1").arg(numero.toInt(), 2, 10, QLatin1Char('0')) +
                            v.Cmb_BalancaPesadora_Par.trimmed();
        if (!grava(QStringLiteral("BPC"), valor(bpc)))
            return falha();
    }
    if (IdTefExistente == zero && (v.Chk_Padrao || v.Chk_TecBan || v.Chk_Hiper))
        if (!grava(QStringLiteral("ID_TEF"), valor(um)))
            return falha();
    if (!grava(QStringLiteral("MBalanca"), valor(v.Combo_Marca_Balanca.trimmed()),
               {{QStringLiteral("OBS"), ObsMarcaBalanca}}))
        return falha();
    const QString cnpj = v.Msk_CNPJ_Cartao.trimmed();
    // Only OBS is written, so the VALOR of an existing FORMAP4 row is kept.
    if (!grava(QStringLiteral("FORMAP4"), {{QStringLiteral("OBS"), numerico(cnpj) ? cnpj : ObsFormaProgramada}}))
        return falha();
    // Only leaves the text in the shared state; the statement is not run here.
    m_ctx.g->SQL_Texto = QStringLiteral("SELECT * FROM PARAMETROS WHERE DESCRICAO = 'FORMAP4'");
    // The commit has no cursor operation behind it, so the reason is taken from the connection.
    // The rows become final with the commit in GravaParametros.
    if (!t.commit()) {
        erro = Banco::erroDe(db.lastError()).descricao;
        return false;
    }
    return true;
}

FrmParametrosLogica::Gravacao FrmParametrosLogica::btOK_Click(const ValoresParametros& v) {
    const Gravacao r = GravaParametros(v);
    // Every other result goes back as it is. For Encerrar the exit was already requested inside
    // GravaParametros, so it is not requested twice.
    if (r != Gravacao::Gravado)
        return r;
    m_ctx.msg->mostrar({titulo(), QStringLiteral("Dados Gravados com Sucesso!\r\nSistema será Fechado!"),
                        Icone::Informacao, Botoes::Ok, 1});
    if (encerrar)
        encerrar();
    return Gravacao::Encerrar;
}

// ---- maintenance buttons ----

bool FrmParametrosLogica::cmd_Horaio_Ver_Click() {
    const QString& t = m_ctx.g->TecnologiaECF;
    if (t == QLatin1String("BEMATECH")) {
        ProgramaHorarioVerao(m_ctx);
    } else if (t == QLatin1String("YANCO")) {
        if (Frm_Horario_Ver_Yanco)
            return true;
        // Without its window the dialog stays open and says why nothing happened.
        m_ctx.msg->aviso(QStringLiteral("Horário de verão da impressora YANCO ainda não disponível nesta versão."),
                         titulo(), Icone::Informacao);
    } else if (t == QLatin1String("NCR")) {
        m_ctx.msg->erro(QStringLiteral("Nas impressoras NCR o horário de verão é configurado no inicio do dia!!!"),
                        QStringLiteral("ATENÇÃO"));
    }
    return false;
}

void FrmParametrosLogica::Cmd_LimpaTEF_Click() {
    const EstadoGlobal& g = *m_ctx.g;
    const Ambiente& amb = *m_ctx.amb;
    struct Programa {
        const char* exe;
        const char* pasta;
    };
    static const Programa programas[] = {{"C:\\tef_dial\\tef_dial.exe", "C:\\tef_dial"},
                                         {"C:\\tef_dial\\Redecard\\Redecard.exe", "C:\\tef_dial\\Redecard"},
                                         {"C:\\tef_dial\\Visanet\\Visanet.exe", "C:\\tef_dial\\Visanet"},
                                         {"C:\\tef_dial\\Amex\\Amex.exe", "C:\\tef_dial\\Amex"}};

    // A card transaction under way, or an answer not read yet, would be lost with its files.
    bool pendente = g.TransacaoTEFEmCurso != 0 || g.CancelamentoTEFPendente != 0 || g.ImprimindoComprovanteTEF != 0 ||
                    (g.PendenteTEF.isValid() && !g.PendenteTEF.isNull() && g.PendenteTEF.toInt() != 0);
    // All four folders are checked, even where the program is not installed, because one unread
    // IntPos.001 is enough to stop the whole cleaning.
    for (const Programa& p : programas) {
        const QString resp = amb.caminhoWindows(QString::fromLatin1(p.pasta) + QStringLiteral("\\Resp"));
        if (QFileInfo::exists(QDir(resp).filePath(QStringLiteral("IntPos.001"))))
            pendente = true;
    }
    if (pendente) {
        m_ctx.msg->mostrar({titulo(),
                            QStringLiteral("Existe uma transação TEF pendente.\r\nFinalize a transação antes de "
                                           "corrigir o TEF!"),
                            Icone::Exclamacao, Botoes::Ok, 1});
        return;
    }
    if (m_ctx.msg->mostrar({titulo(),
                            QStringLiteral("Os arquivos de requisição e resposta do TEF Discado serão apagados e o "
                                           "programa reiniciado.\r\nDeseja continuar?"),
                            Icone::Pergunta, Botoes::SimNao, 2}) != Resposta::Sim)
        return;

    QStringList naoApagados;
    for (const Programa& p : programas) {
        if (!QFileInfo::exists(amb.caminhoWindows(QString::fromLatin1(p.exe))))
            continue;
        // Only files directly in Resp and Req are removed, hidden ones included; subfolders stay.
        // A file that cannot be deleted is noted and the loop goes on, so one locked file does not
        // keep the others in place.
        for (const char* sub : {"\\Resp", "\\Req"}) {
            QDir dir(amb.caminhoWindows(QString::fromLatin1(p.pasta) + QString::fromLatin1(sub)));
            for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
                if (QFile::remove(f.absoluteFilePath()))
                    Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Corrigir TEF: arquivo apagado ") +
                                                           f.absoluteFilePath());
                else
                    naoApagados << f.absoluteFilePath();
            }
        }
    }
    const Tef::ProgramaGerenciador discado = Tef::Programa_Gerenciador(m_ctx, false);
    const QString& exe = discado.programa;
    QStringList problemas;
    if (!naoApagados.isEmpty()) {
        Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Corrigir TEF: arquivos não apagados ") +
                                               naoApagados.join(QStringLiteral(", ")));
        problemas << QStringLiteral("Arquivos não apagados:\r\n") + naoApagados.join(QStringLiteral("\r\n"));
    }
    // The existence check comes first, so no start is attempted for a missing program. The start
    // is tried even when some files remained, and both problems end up in one message.
    if (!QFileInfo::exists(exe) || !iniciarPrograma(exe))
        problemas << QStringLiteral("Não foi possível iniciar o TEF Discado (") + discado.configurado +
                         QStringLiteral(").");
    if (!problemas.isEmpty())
        m_ctx.msg->erro(problemas.join(QStringLiteral("\r\n")), titulo());
}

bool FrmParametrosLogica::Command4_Click() {
    EstadoGlobal& g = *m_ctx.g;
    // Read once before the question, so the text shown, the right asked for and the command run
    // all follow the same answer.
    const bool reducao = ReducaoZPendente(m_ctx);
    const QString texto =
        reducao ? QStringLiteral("Restaurar o PAF-ECF emitirá a Redução Z pendente, cancelará o cupom em andamento e "
                                 "fechará o sistema.\r\nDeseja continuar?")
                : QStringLiteral("Restaurar o PAF-ECF cancelará o cupom em andamento e fechará o sistema.\r\nDeseja "
                                 "continuar?");
    if (m_ctx.msg->mostrar({titulo(), texto, Icone::Pergunta, Botoes::SimNao, 2}) != Resposta::Sim)
        return false;
    // The rights of the two operations, as the console asks for them: the Z reduction as the end
    // of the turn does (even with access control off), the cancellation as a guarded command.
    if (reducao && !autorizar(QStringLiteral("bFim_Turno"), g.PermissaoFimTurno, true))
        return false;
    // Both rights are settled before either device command, so refusing the second does not leave
    // a Z reduction already issued.
    if (!autorizar(QStringLiteral("bCancelamento"), g.PermissaoCancelamento, false))
        return false;
    if (reducao)
        ReducaoZ(m_ctx);
    CancelaCupomAtual(m_ctx);
    if (encerrar)
        encerrar();
    // False means the user declined or lacked a right and nothing was run; true means the commands
    // were called and the exit requested.
    return true;
}

} // namespace lumivo
