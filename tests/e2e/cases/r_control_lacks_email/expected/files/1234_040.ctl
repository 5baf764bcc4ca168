[Contact]
Fax=01234 567891
Telephone=01234 567890
Email=
Name=Pat Smith

[Control]
Submitted=2006-10-01
Transaction=Amend
AutoControl=True
Checksum=45
NumberOfRecords=1

[Data]
Format=csv
RecordType=71040

[Institution]
VARNID=1234

