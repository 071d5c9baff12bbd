-- Customers, declared once for both databases: db/local and db/server link this file. The sale's
-- customer identification writes the server's rows; the local rows belong to the customer editor.
-- Tipo_Cli and STATUS carry different codes in the two homes: on the server Tipo_Cli 0 is a CPF
-- and 1 a CNPJ and STATUS reads "ATIVO"; locally Tipo_Cli 1 marks a benefit-card customer and
-- STATUS is one digit. The CPF column holds the document as shown, with its mask: every lookup
-- matches it whole. The server numbers ID_CODIGO itself (db/server/103_clientes_servidor.sql).
CREATE TABLE CLIENTES (
    ID_CODIGO INTEGER PRIMARY KEY,
    Tipo_Cli SMALLINT DEFAULT 0,
    CPF VARCHAR(20),
    NOME VARCHAR(255),
    ENDERECO VARCHAR(255),
    Numero VARCHAR(20),
    Complemento VARCHAR(255),
    BAIRRO VARCHAR(255),
    CIDADE VARCHAR(255),
    UF VARCHAR(2),
    CEP VARCHAR(10),
    Telefone VARCHAR(20),
    Email VARCHAR(255),
    Cod_Cidade VARCHAR(7),
    Cod_UF VARCHAR(2),
    Cod_Pais VARCHAR(4),
    Pais VARCHAR(60),
    Data_Cadastro DATE,
    STATUS VARCHAR(10),
    IE VARCHAR(20),
    Mat_Cartao VARCHAR(30),
    DP VARCHAR(30),
    LIMITE NUMERIC(15,2),
    Data_Compra DATE,
    Valor_Compra NUMERIC(15,2)
);
CREATE INDEX IX_Clientes_CPF ON CLIENTES (CPF);
