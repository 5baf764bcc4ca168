[Institution]
VARNID=1234

[Data]
Format=asc
RecordType=71040

[Control]
Transaction=Create
Checksum=1
NumberOfRecords=1
AutoControl=True

[Contact]
Fax=
Email=
Name=
Telephone=

