-- Schema of the shop's server database (PostgreSQL), the database that exists beforehand.
-- One statement per ';' at a line end. Types fit the values; names are the system's own.
-- The program's own schema upgrades run on top of this script.

CREATE TABLE PRODUTOS (
    CODIGO BIGINT NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR(255),
    ABREVIACAO VARCHAR(30),
    ST VARCHAR(2),
    Situacao_Tributaria VARCHAR(10),
    DEP INTEGER,
    PRECO DOUBLE PRECISION,
    Preco_Atacado DOUBLE PRECISION,
    QD DOUBLE PRECISION,
    UN VARCHAR(2),
    IAT VARCHAR(1),
    IPPT VARCHAR(1),
    Tp_ST VARCHAR(5),
    Tipo_Prod VARCHAR(60),
    Cod_NCM VARCHAR(8),
    Cod_EX VARCHAR(4),
    Cod_LST VARCHAR(3),
    Cod_Genero VARCHAR(2),
    CODIGO_FORN VARCHAR(14),
    CST VARCHAR(3),
    CFOP_ENTRADA VARCHAR(4),
    UN_ENTRADA VARCHAR(6),
    QD_EMBALAGEM DOUBLE PRECISION,
    Custo_Unitario DOUBLE PRECISION,
    Valor_Compra DOUBLE PRECISION,
    estoque_ideal DOUBLE PRECISION,
    Referencia VARCHAR(60)
);

CREATE TABLE Tb_Estoque (
    Codigo BIGINT NOT NULL PRIMARY KEY,
    QD DOUBLE PRECISION,
    Dt_Venda DATE
);
