-- Departments of the products; the sale's on-line product list joins them.

CREATE TABLE Tb_Departamento (
    ID_Departamento INTEGER PRIMARY KEY,
    Departamento VARCHAR(60)
);
