/*
 * Carries out the buttons of the fiscal menu: clicar maps a button's name to its handler, which
 * either does the work here or notes a mode in TipoRelatorioFiscal and opens a dialog through
 * m_janelas. The mode is set before the window opens. The handlers that print or generate files
 * themselves share the m_ocupado guard, and AguardeOn and AguardeOff switch the buttons off and on
 * around the long ones. identificacao prints the program's identification and the digests of its
 * files, one line at a time through imprime. Results of the device calls come back in the shared
 * state of ctx.g, such as RetornoECF and RetornoOperacao.
 */
#include "fiscalmenu/MenuFiscal.h"

#include "base/Banco.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Ocupado.h"
#include "base/Utilidades.h"
#include "device/BibliotecaAssinatura.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "fiscalmenu/ArquivosProdutos.h"
#include "fiscalmenu/PAF_ArquivosMFD.h"
#include "salerecord/Grava_Documento_Nao_Fiscal.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace lumivo {

namespace CI = Comandos_Impressora;

namespace {

const QString kDesligada = QStringLiteral("Impressora desligada ou cabo de comunicação desconectado");
const QString kReducaoPendente = QStringLiteral("Impressora fiscal com Redução Z Pendente!");
const QString kOK = QStringLiteral("OK");
// Unlike the other lines of the report, this one carries its own line end and is printed without
// linha48.
const QString kSeparador = QString(44, QLatin1Char('-')) + QStringLiteral("\r\n");
constexpr int kLargura = 48;

// The text followed by 48 blanks, cut at 48: every line of the report but the separator.
QString linha48(const QString& texto) { return QString(texto + QString(kLargura, QLatin1Char(' '))).left(kLargura); }

// 99.999.999/9999-99 over whatever digits there are.
QString mascaraCNPJ(const QString& c) {
    // "12345678000199" becomes "12.345.678/0001-99". Missing digits leave their places empty while
    // the punctuation stays: "12345" gives "12.345./-".
    return c.mid(0, 2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' + c.mid(12, 2);
}

} // namespace

namespace PAF {

QStringList arquivosPastaPrograma() { return {QStringLiteral("libeay32.dll"), QStringLiteral("sign_bema.dll")}; }

QHash<QString, QString> digestsDeclarados(Contexto& ctx) {
    // A database that does not open, a missing table and a failed query all end in an empty
    // result. The caller then finds no declared digest and compares nothing, and the report is
    // printed all the same.
    QHash<QString, QString> r;
    ErroBanco e;
    QSqlDatabase db = Banco::conexao(FonteDados::local(ctx.amb->pastaPrograma), &e);
    if (!db.isOpen() || !Banco::tabelaExiste(db, QStringLiteral("Tb_MD5_Declarado")))
        return r;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Arquivo, MD5 FROM Tb_MD5_Declarado")))
        return r;
    // Rows with a null digest are left out, and if a file name occurs twice the row read last
    // wins.
    while (q.next())
        if (!q.value(1).isNull())
            r.insert(q.value(0).toString(), q.value(1).toString().trimmed());
    return r;
}

QStringList cabecalhoIdentificacao(const Contexto& ctx) {
    const EstadoGlobal& g = *ctx.g;
    // Twelve lines, each brought to exactly 48 characters, so a longer text loses its end. The
    // executable's name stands on a line of its own and has the full width to itself.
    const QStringList textos{QStringLiteral("N. Laudo:  ") + g.NumeroLaudo,
                             QStringLiteral("CNPJ:      ") + mascaraCNPJ(g.DesenvolvedorCNPJ),
                             QStringLiteral("R. Social: ") + g.DesenvolvedorRazaoSocial.trimmed(),
                             QStringLiteral("Endereco:  ") + g.DesenvolvedorEndereco,
                             QStringLiteral(" ") + g.DesenvolvedorCidade,
                             QStringLiteral("Telefone:  ") + g.DesenvolvedorFone,
                             QStringLiteral("Responsavel Tecnico: ") + g.DesenvolvedorResponsavel,
                             QStringLiteral("N. Comercial: ") + g.TituloSistema.trimmed(),
                             QStringLiteral("Versao: ") + g.VersaoPAF,
                             QStringLiteral("P. Executavel: "),
                             g.DesenvolvedorExecutavel,
                             QStringLiteral("MD-5: ") + g.MD5Programa};
    QStringList r;
    for (const QString& t : textos)
        r << linha48(t);
    return r;
}

} // namespace PAF

// The first text is the name that m_habilitado and clicar use as key, so it must match the handler
// table; in the second, & marks the shortcut letter. The constructor counts on six entries in each
// column.
const Frm_MenuFiscalLogica::Botao Frm_MenuFiscalLogica::kColunaEsquerda[6] = {
    {"Command1", "L&X"},          {"Command2", "LMF&C"},    {"Command3", "&LMFS"},
    {"Command4", "&Espelho MFD"}, {"Command5", "&Arq. MFD"}, {"Command7", "&Movimento por ECF"}};
const Frm_MenuFiscalLogica::Botao Frm_MenuFiscalLogica::kColunaDireita[6] = {
    {"Command8", "Tab. &Prod."},
    {"Command9", "Es&toque"},
    {"Command10", "Meios de Pag&to."},
    {"Command11", "&Identificação do PAF-ECF"},
    {"Command12", "&Vendas do Período"},
    {"Command6", "&Sair"}};

Frm_MenuFiscalLogica::Frm_MenuFiscalLogica(Contexto& ctx, JanelasMenuFiscal* janelas)
    : m_ctx(ctx), m_janelas(janelas ? janelas : &m_semJanelas) {
    // A null janelas is replaced by m_semJanelas above, which lets the handlers call m_janelas
    // without a test. All twelve buttons start enabled here, and the two inserts after the loop
    // then overwrite their entries, so the order matters.
    for (const Botao* coluna : {kColunaEsquerda, kColunaDireita})
        for (int i = 0; i < 6; ++i)
            m_habilitado.insert(QLatin1String(coluna[i].nome), true);
    // No code ever enables these two.
    m_habilitado.insert(QStringLiteral("Command7"), false);
    m_habilitado.insert(QStringLiteral("Command12"), false);
}

void Frm_MenuFiscalLogica::AguardeOn() {
    m_aguardando = true;
    // Every button goes off, Command6 included, so the menu cannot be left from its buttons while
    // the work runs. mudou is called once the whole table is set.
    for (auto it = m_habilitado.begin(); it != m_habilitado.end(); ++it)
        it.value() = false;
    mudou();
}

void Frm_MenuFiscalLogica::AguardeOff() {
    m_aguardando = false;
    // The state is rebuilt from the names and not restored from before AguardeOn, so calling this
    // twice, or without AguardeOn, gives the same table.
    for (auto it = m_habilitado.begin(); it != m_habilitado.end(); ++it)
        it.value() = it.key() != QLatin1String("Command7") && it.key() != QLatin1String("Command12");
    mudou();
}

void Frm_MenuFiscalLogica::OpcaoIndisponivel() {
    m_ctx.msg->erro(QStringLiteral("Opção não disponivel no Sistema!"), m_ctx.g->TituloSistema);
}

bool Frm_MenuFiscalLogica::impressoraLigada() {
    EstadoGlobal& g = *m_ctx.g;
    DriverECF* d = m_ctx.driverECF;
    if (ehTecnologia(*m_ctx.g, "BEMATECH")) {
        BibliotecaBematech* b = d ? d->bematech : nullptr;
        // A missing driver, library or entry point counts as 0 and so ends in the same message as
        // a printer that is off. RetornoECF is overwritten by each check, and callers only need to
        // return on false because the message has been shown here.
        g.RetornoECF = b && b->Bematech_FI_VerificaImpressoraLigada ? b->Bematech_FI_VerificaImpressoraLigada() : 0;
    } else if (ehTecnologia(*m_ctx.g, "DARUMA")) {
        BibliotecaDaruma* b = d ? d->daruma : nullptr;
        g.RetornoECF = b && b->Daruma_FI_VerificaImpressoraLigada ? b->Daruma_FI_VerificaImpressoraLigada() : 0;
    }
    // Any other technology answers by the last library result.
    if (g.RetornoECF.toInt() != 1) {
        m_ctx.msg->erro(kDesligada, g.TituloSistema);
        return false;
    }
    return true;
}

bool Frm_MenuFiscalLogica::cupomAberto() {
    (void)CI::StatusCupom(m_ctx);
    // StatusCupom refreshes EstadoCupom first. The value for no open receipt differs by
    // technology: 0 on DARUMA, 1 on the others, so a 1 means open on DARUMA and closed on
    // BEMATECH.
    return m_ctx.g->EstadoCupom != (ehTecnologia(*m_ctx.g, "DARUMA") ? 0 : 1);
}

void Frm_MenuFiscalLogica::Command1_Click() {
    // A click that arrives while another guarded handler still holds m_ocupado is dropped.
    // Command8, Command9 and Command11 use the same flag, so none of these four can start inside
    // another.
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    EstadoGlobal& g = *m_ctx.g;
    g.TituloOperacaoCaixa = QStringLiteral("Financeiro");
    if (!impressoraLigada())
        return;
    // The reading is refused with a receipt open or a reduction due, and each case has its own
    // message. The printer must have answered first, because the receipt state is asked from it.
    if (cupomAberto()) {
        m_ctx.msg->erro(QStringLiteral("Cupom Fiscal Aberto"), g.TituloSistema);
        return;
    }
    if (Funcoes_Genericas::ReducaoZPendente(m_ctx)) {
        m_ctx.msg->erro(kReducaoPendente, g.TituloSistema);
        return;
    }
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("Aguarde..."));
    (void)CI::LeituraX(m_ctx);
    // The outcome is taken from RetornoOperacao, not from the call's return value. The status line
    // goes back to OK after an error too, since the error has its own box.
    if (g.RetornoOperacao != kOK)
        m_ctx.msg->erro(QStringLiteral("Erro ao Imprimir Relatório X\r\nFavor Verificar Impressora Fiscal e Redução Z Pendente"),
                        g.TituloSistema);
    Funcoes_Genericas::MostraMensagem(m_ctx, kOK);
}

void Frm_MenuFiscalLogica::Command2_Click() {
    if (!impressoraLigada())
        return;
    // Command2 and Command3 open the same window and differ only in this mode, so it has to be set
    // before the call.
    m_ctx.g->TipoRelatorioFiscal = 2;
    m_janelas->Frm_Tp_Fiscal1();
}

void Frm_MenuFiscalLogica::Command3_Click() {
    if (!impressoraLigada())
        return;
    m_ctx.g->TipoRelatorioFiscal = 3;
    m_janelas->Frm_Tp_Fiscal1();
}

void Frm_MenuFiscalLogica::Command4_Click() {
    if (!impressoraLigada())
        return;
    m_ctx.g->TipoRelatorioFiscal = 4;
    const QString& modelo = m_ctx.g->ModeloECF;
    // The model must match one of the two names exactly; any other text, an empty one included,
    // opens the MP2100 window. Command5 makes the same choice, so a new model has to be added in
    // both places.
    if (modelo == QLatin1String("MP-6000 TH FI") || modelo == QLatin1String("MP-2000 TH FI"))
        m_janelas->Frm_Tp_Fiscal2_MP2000();
    else
        m_janelas->Frm_Tp_Fiscal2_MP2100();
}

void Frm_MenuFiscalLogica::Command5_Click() {
    if (!impressoraLigada())
        return;
    m_ctx.g->TipoRelatorioFiscal = 5;
    const QString& modelo = m_ctx.g->ModeloECF;
    if (modelo == QLatin1String("MP-6000 TH FI") || modelo == QLatin1String("MP-2000 TH FI"))
        m_janelas->Frm_Tp_Fiscal2_MP2000();
    else
        m_janelas->Frm_Tp_Fiscal2_MP2100();
}

void Frm_MenuFiscalLogica::Command7_Click() { m_janelas->Frm_Dt_MovECF(); }

void Frm_MenuFiscalLogica::Command8_Click() {
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    // No printer check here: this work and that of Command9 start whether or not the printer
    // answers. When sonda is set it is handed on to the generator, otherwise the call without it
    // is used.
    AguardeOn();
    if (sonda)
        PAF::Gera_Tabela_Produtos(m_ctx, *sonda);
    else
        PAF::Gera_Tabela_Produtos(m_ctx);
    AguardeOff();
}

void Frm_MenuFiscalLogica::Command9_Click() {
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    AguardeOn();
    if (sonda)
        PAF::Gera_Arquivo_Estoque(m_ctx, *sonda);
    else
        PAF::Gera_Arquivo_Estoque(m_ctx);
    AguardeOff();
}

void Frm_MenuFiscalLogica::Command10_Click() {
    if (!impressoraLigada())
        return;
    // The mode is cleared to 0 so that no value from an earlier dialog is still there when the
    // period window opens.
    m_ctx.g->TipoRelatorioFiscal = 0;
    m_janelas->Frm_Periodo();
}

void Frm_MenuFiscalLogica::Command11_Click() {
    Ocupado o(m_ocupado);
    if (!o.livre())
        return;
    identificacao();
}

void Frm_MenuFiscalLogica::Command12_Click() {
    // A printer that does not answer is told, and the dialog opens all the same.
    (void)impressoraLigada();
    // 4 is also the mode of the MFD mirror and is set by identificacao too, so the value alone
    // does not tell which command was chosen.
    m_ctx.g->TipoRelatorioFiscal = 4;
    m_janelas->Frm_VendaPeriodo();
}

void Frm_MenuFiscalLogica::Command6_Click() {
    // The flag is set before fechar runs, so whatever reacts to the closing already sees it. With
    // no fechar assigned only the flag changes.
    m_ctx.g->ECFInicializado = 1;
    if (fechar)
        fechar();
}

bool Frm_MenuFiscalLogica::clicar(const QString& nome) {
    using Manipulador = void (Frm_MenuFiscalLogica::*)();
    // The table is built once, on the first call. True means that the name was known and its
    // handler ran, not that the handler succeeded; m_habilitado is not looked at here.
    static const QHash<QString, Manipulador> manipuladores{
        {QStringLiteral("Command1"), &Frm_MenuFiscalLogica::Command1_Click},
        {QStringLiteral("Command2"), &Frm_MenuFiscalLogica::Command2_Click},
        {QStringLiteral("Command3"), &Frm_MenuFiscalLogica::Command3_Click},
        {QStringLiteral("Command4"), &Frm_MenuFiscalLogica::Command4_Click},
        {QStringLiteral("Command5"), &Frm_MenuFiscalLogica::Command5_Click},
        {QStringLiteral("Command6"), &Frm_MenuFiscalLogica::Command6_Click},
        {QStringLiteral("Command7"), &Frm_MenuFiscalLogica::Command7_Click},
        {QStringLiteral("Command8"), &Frm_MenuFiscalLogica::Command8_Click},
        {QStringLiteral("Command9"), &Frm_MenuFiscalLogica::Command9_Click},
        {QStringLiteral("Command10"), &Frm_MenuFiscalLogica::Command10_Click},
        {QStringLiteral("Command11"), &Frm_MenuFiscalLogica::Command11_Click},
        {QStringLiteral("Command12"), &Frm_MenuFiscalLogica::Command12_Click},
    };
    const auto it = manipuladores.constFind(nome);
    if (it == manipuladores.constEnd())
        return false;
    (this->*it.value())();
    return true;
}

// ---- the identification of the PAF-ECF ----

void Frm_MenuFiscalLogica::imprime(const QString& linha) {
    // The print call takes no text of its own: the line is passed in LinhaImpressao, which must be
    // set just before each call.
    m_ctx.g->LinhaImpressao = linha;
    CI::UsaComprovanteNaoFiscalVinculado(m_ctx);
}

void Frm_MenuFiscalLogica::imprimeArquivo(const QString& nome, const QString& caminho,
                                          const QHash<QString, QString>& declarados) {
    // A file that is not there leaves no trace on paper, not even its name.
    if (!QFileInfo(caminho).isFile())
        return;
    EstadoGlobal& g = *m_ctx.g;
    m_arquivoAtual = nome;
    imprime(linha48(nome));
    // 32 hexadecimal digits and the terminator make 33 bytes. The blanks matter: if the library
    // function is missing they stay in place, calculado trims to nothing, and the log says that no
    // digest was calculated.
    QByteArray buffer(33, ' ');
    BibliotecaAssinatura lib(m_ctx.amb->pastaPlataforma);
    const QByteArray arquivo = QFile::encodeName(caminho);
    g.RetornoECF = lib.md5FromFile ? lib.md5FromFile(arquivo.constData(), buffer.data()) : 0;
    // The length is bounded by the buffer, so a text without a terminator cannot be read past its
    // end.
    m_digestAtual = QString::fromLatin1(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    const QString calculado = m_digestAtual.left(32);
    // The paper shows the file as it is; a declaration that disagrees goes to the log.
    const QString declarado = declarados.value(nome);
    // The comparison ignores case, and a file without a declared digest is skipped. A difference
    // does not stop the report.
    if (!declarado.isEmpty() && declarado.compare(calculado, Qt::CaseInsensitive) != 0)
        Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Identificação do PAF-ECF: MD5 de %1 calculado %2 difere do "
                                                          "declarado %3")
                                               .arg(nome, calculado.trimmed(), declarado));
    if (calculado.trimmed().isEmpty())
        Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Identificação do PAF-ECF: MD5 de %1 não calculado").arg(nome));
    imprime(linha48(QStringLiteral("MD5: ") + calculado));
    imprime(kSeparador);
}

void Frm_MenuFiscalLogica::identificacao() {
    EstadoGlobal& g = *m_ctx.g;
    // Every way out once the banner is on: the console given back, the banner off.
    const auto termina = [this] {
        Funcoes_Genericas::LiberaConsoleImpressao(m_ctx);
        AguardeOff();
    };
    // Each pass is one full attempt, and only a retry comes round again. The returns before
    // AguardeOn need no termina, on a second pass either, because termina has already run before
    // the continue.
    for (;;) {
        if (!impressoraLigada())
            return;
        if (Funcoes_Genericas::ReducaoZPendente(m_ctx)) {
            m_ctx.msg->erro(kReducaoPendente, g.TituloSistema);
            return;
        }
        (void)impressoraLigada();
        g.TipoRelatorioFiscal = 4;
        AguardeOn();
        (void)CI::VerificaImpressora(m_ctx);
        // For other technologies nothing is opened and this stays true, so the closing calls below
        // get the same value as after a successful opening.
        bool aberto = true;
        if (ehTecnologia(*m_ctx.g, "BEMATECH") || ehTecnologia(*m_ctx.g, "DARUMA")) {
            aberto = CI::AbreRelatorioGerencial(m_ctx, QStringLiteral("03"), QStringLiteral("IDENT DO PAF-ECF"));
            // A report the printer would not open prints nothing: said so on either printer.
            if (!aberto) {
                m_ctx.msg->erro(QStringLiteral("Erro ao Imprimir Identificação PAF-ECF!\r\n"
                                               "Favor Verificar Impressora Fiscal e Redução Z Pendente"),
                                g.TituloSistema);
                termina();
                return;
            }
        }
        // Asked again now that the report is open; the check before the opening had its result
        // ignored.
        if (CI::VerificaImpressora(m_ctx) != kOK) {
            // Every way out closes the report it opened, so the next receipt can open.
            if (!m_ctx.msg->pergunta(QStringLiteral("Impressora não responde.\rTentar imprimir novamente ?"),
                                     QStringLiteral("Atenção"), 1)) {
                PAF::FechaRelatorioGerencial(m_ctx, aberto);
                termina();
                return;
            }
            // After a yes the printer must answer now, or the run ends with the error box. If it
            // does, the open report is closed before the new pass opens another.
            if (CI::VerificaImpressora(m_ctx) != kOK) {
                m_ctx.msg->mostrar({g.TituloSistema, QStringLiteral("ERRO! ECF não responde !"), Icone::Nenhum, Botoes::Ok, 1});
                PAF::FechaRelatorioGerencial(m_ctx, aberto);
                termina();
                return;
            }
            PAF::FechaRelatorioGerencial(m_ctx, aberto);
            termina();
            continue; // the whole report again, from its first check
        }

        for (const QString& l : PAF::cabecalhoIdentificacao(m_ctx))
            imprime(l);
        imprime(kSeparador);
        imprime(linha48(QStringLiteral("OUTROS ARQUIVOS: ")));
        // Read once per pass and used for both groups of files. The keys are bare file names, so
        // the path passed next to each name plays no part in the lookup.
        const QHash<QString, QString> declarados = PAF::digestsDeclarados(m_ctx);
        for (const QString& nome : PAF::arquivosPastaPrograma())
            imprimeArquivo(nome, m_ctx.amb->caminhoWindows(nome), declarados);
        PAF::Lista_Arquivos_Autenticados(m_lista);
        // At most eleven files are printed, and fewer when the list is shorter. The names are
        // resolved under PastaSistemaWindows, while those of the loop above are passed without a
        // folder.
        for (int i = 0; i < 11 && i < m_lista.size(); ++i)
            imprimeArquivo(m_lista[i], m_ctx.amb->caminhoWindows(QLatin1String(PAF::PastaSistemaWindows) + m_lista[i]),
                           declarados);
        imprime(linha48(QStringLiteral("ECF(S) LIBERADO(S) NESTE PAF-ECF: ")));
        imprime(linha48(g.NumeroSerieECF));

        // Only a report the printer opened and closed is a document of its own.
        PAF::FechaRelatorioGerencial(m_ctx, aberto);
        termina();
        return;
    }
}

} // namespace lumivo
